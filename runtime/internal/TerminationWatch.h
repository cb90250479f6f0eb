#pragma once

#include "internal/RunTimeOnly.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace forms {

// Turns SIGTERM, SIGINT and SIGHUP into an ordinary program event. The signal
// handler only writes a byte to a pipe; the event loop reads it and calls the
// handler outside any signal context.
class TerminationWatch : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatch(std::function<void()> onSignal);
    ~TerminationWatch() override;

private:
    void readSignal();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace forms
