/*
 * Holds the start and end that the kit's compositors share: the constructor only lays out the home
 * and the paths in it, and stop() ends whatever process a derived desktop has put into
 * compositor_.
 */
#include "HeadlessDesktop.h"

#include <csignal>

namespace kazami::e2e {
namespace {

// How long a compositor has to end once asked, and then once killed.
constexpr int StopTimeoutMs = 5000;

} // namespace

HeadlessDesktop::HeadlessDesktop(const std::string& homePrefix, const std::string& socketName)
    : home_(homePrefix)
    , runtimeDirectory_(makeRuntimeDirectory(home_.path()))
    , socketPath_(runtimeDirectory_ + "/" + socketName)
{
}

// The derived part is already gone here, so the call names this class's own stop().
HeadlessDesktop::~HeadlessDesktop() { HeadlessDesktop::stop(); }

void HeadlessDesktop::stop()
{
    if (compositor_) {
        compositor_->signal(SIGTERM);
        if (!compositor_->waitForExit(StopTimeoutMs))
            compositor_->signal(SIGKILL);
        compositor_->waitForExit(StopTimeoutMs);
    }
    ready_ = false;
}

std::string HeadlessDesktop::diagnostics() const
{
    return failure_ + (compositor_ ? "; " + name() + " said: " + compositor_->standardError() : std::string());
}

} // namespace kazami::e2e
