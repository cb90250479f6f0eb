#pragma once

#include "internal/RunTimeOnly.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace forms {

// Turns SIGTERM, SIGINT and SIGHUP into an ordinary program event. The signal
// handler only writes the signal's number to a pipe; the event loop reads it
// and calls the handler outside any signal context.
//
// The handlers are in place from the program's first statement
// (catchSignals). Until a watch exists the program has changed nothing that
// needs restoring, so a signal then ends it at once, of that signal. Once the
// program has cleaned up after a signal, it dies of that same signal with its
// default action, so that the host that sent it sees how its child ended.
// The clean-up has a bound: should it not be done within two seconds (a
// display that has stopped answering holds it up), the process dies of the
// signal all the same.
class TerminationWatch : public QObject {
    Q_OBJECT
public:
    // Installs the handlers. Called first thing, before the toolkit starts.
    static void catchSignals();

    explicit TerminationWatch(std::function<void()> onSignal);
    ~TerminationWatch() override;

    // The signal the watch handed to the program to end it, or 0.
    static int endingSignal();
    // Ends the process of `signal` with its default action.
    [[noreturn]] static void dieOf(int signal);

private:
    void readSignal();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace forms
