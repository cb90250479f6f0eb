#include "internal/DisplayConnection.h"

#include <xcb/xcb.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace forms {
namespace {

DisplayConnection* currentConnection = nullptr;

// How the toolkit's Wayland platform begins the line it logs just before it
// leaves the process, whatever broke the connection. Its connection is out
// of the run time's reach, so the line is the sign: asking the socket would
// not do, as a compositor on its way out may still accept connections.
constexpr const char* WaylandConnectionFailure = "The Wayland connection ";

// The toolkit may report the loss on its own event thread while the main
// thread notices it too; only the first gets to speak.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

} // namespace

DisplayConnection::DisplayConnection(std::string program, WindowSystem::Kind kind, std::string displayName,
                                     void (*beforeExit)())
    : program_(std::move(program))
    , kind_(kind)
    , displayName_(std::move(displayName))
    , beforeExit_(beforeExit)
{
    if (kind_ == WindowSystem::Kind::Wayland) {
        const char* name = displayName_.empty() ? nullptr : displayName_.c_str();
        waylandSocket_ = WindowSystem::waylandSocketPath(name, std::getenv("XDG_RUNTIME_DIR"));
        if (displayName_.empty())
            displayName_ = WindowSystem::DefaultWaylandDisplay;
    }
    currentConnection = this;
}

DisplayConnection::~DisplayConnection()
{
    if (currentConnection == this)
        currentConnection = nullptr;
}

DisplayConnection* DisplayConnection::current() { return currentConnection; }

void DisplayConnection::attachToolkit()
{
    if (kind_ == WindowSystem::Kind::X11)
        x11_ = WindowSystem::x11Connection();
}

bool DisplayConnection::knownLost() const { return x11_ && xcb_connection_has_error(x11_) != 0; }

void DisplayConnection::endIfLost() const
{
    if (knownLost())
        lost();
}

bool DisplayConnection::waylandLost(const std::string& message) const
{
    if (kind_ != WindowSystem::Kind::Wayland)
        return false;
    if (message.rfind(WaylandConnectionFailure, 0) == 0)
        return true;
    // A compositor that is gone leaves a socket that refuses, or none.
    if (waylandSocket_.empty())
        return false;
    const int answer = WindowSystem::socketAnswer(waylandSocket_);
    return answer == ECONNREFUSED || answer == ENOENT;
}

void DisplayConnection::endIfLostAfterToolkitMessage(const std::string& message) const
{
    if (knownLost() || waylandLost(message))
        lost();
}

std::string DisplayConnection::lostMessage() const
{
    const char* what = kind_ == WindowSystem::Kind::Wayland ? "the Wayland display" : "the display";
    return program_ + ": lost " + what + " \"" + displayName_ + "\"";
}

void DisplayConnection::lost() const
{
    if (!ending.test_and_set()) {
        std::fprintf(stderr, "%s\n", lostMessage().c_str());
        if (beforeExit_)
            beforeExit_();
        std::fflush(nullptr);
        std::_Exit(LostStatus);
    }
    // Another thread is ending the process already.
    for (;;)
        pause();
}

} // namespace forms
