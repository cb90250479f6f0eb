#include "internal/TerminationWatch.h"

#include "internal/EventWaiter.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace forms {
namespace {

int signalPipe[2] = {-1, -1};
constexpr int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignalArrived(int)
{
    const char byte = 1;
    // Nothing can be done about a full pipe: a byte is already waiting.
    [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
}

} // namespace

TerminationWatch::TerminationWatch(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal))
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatch::readSignal);
    // A signal ends a wait that goes without the toolkit's round too.
    EventWaiter::watchDescriptor(signalPipe[0]);
    struct sigaction action {};
    action.sa_handler = onSignalArrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : WatchedSignals)
        sigaction(signal, &action, nullptr);
}

TerminationWatch::~TerminationWatch()
{
    for (int signal : WatchedSignals)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    if (notifier_)
        EventWaiter::forgetDescriptor(signalPipe[0]);
    for (int& fd : signalPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void TerminationWatch::readSignal()
{
    char buffer[16];
    while (read(signalPipe[0], buffer, sizeof buffer) > 0) {}
    onSignal_();
}

} // namespace forms
