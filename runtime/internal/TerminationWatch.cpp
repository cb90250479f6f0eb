#include "internal/TerminationWatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace forms {
namespace {

constexpr int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
// What a shell reports for a process that a signal ended; only reached if
// the signal's default action somehow let the process live on.
constexpr int SignalStatusBase = 128;

// How long the clean-up after a signal may take. It asks the display for
// things (the pointer shown again, the windows out of the topmost band), and
// a display that does not answer (its server stopped, a stalled remote link)
// would keep the process waiting for its reply as long as it stays silent.
constexpr unsigned CleanUpBoundSeconds = 2;

int signalPipe[2] = {-1, -1};
// Set once a watch reads the pipe; before that a signal ends the process.
volatile sig_atomic_t watched = 0;
// The first signal that asked the program to end, for the bound on its clean-up.
volatile sig_atomic_t firstSignal = 0;
int ending = 0;

void restoreDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The clean-up has taken too long: the process dies of the signal that
// asked for its end, as it would have once cleaned up. Only calls that are
// safe in a signal handler are made.
void onCleanUpOverdue(int)
{
    const int signal = firstSignal;
    restoreDefault(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(SignalStatusBase + signal);
}

void onSignalArrived(int signal)
{
    if (!firstSignal) {
        firstSignal = signal;
        struct sigaction action {};
        action.sa_handler = onCleanUpOverdue;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        alarm(CleanUpBoundSeconds);
    }
    if (!watched) {
        // The signal is blocked while its handler runs: raised again with
        // the default action, it ends the process as the handler returns.
        restoreDefault(signal);
        raise(signal);
        return;
    }
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing can be done about a full pipe: a signal is already waiting.
    [[maybe_unused]] ssize_t written = write(signalPipe[1], &number, 1);
}

} // namespace

void TerminationWatch::catchSignals()
{
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignalArrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : WatchedSignals)
        sigaction(signal, &action, nullptr);
}

TerminationWatch::TerminationWatch(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal))
{
    catchSignals();
    if (signalPipe[0] < 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatch::readSignal);
    watched = 1;
}

TerminationWatch::~TerminationWatch()
{
    watched = 0;
    for (int signal : WatchedSignals)
        restoreDefault(signal);
    delete notifier_;
    for (int& fd : signalPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

int TerminationWatch::endingSignal() { return ending; }

void TerminationWatch::dieOf(int signal)
{
    restoreDefault(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    std::_Exit(SignalStatusBase + signal);
}

void TerminationWatch::readSignal()
{
    unsigned char buffer[16];
    ssize_t count = 0;
    while ((count = read(signalPipe[0], buffer, sizeof buffer)) > 0) {
        if (ending == 0)
            ending = buffer[0];
    }
    onSignal_();
}

} // namespace forms
