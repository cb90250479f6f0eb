#pragma once

#include "Clock.h"

#include <QObject>

class QSocketNotifier;

namespace forms {

// Blocks in the window system's event wait for at most a given time. The
// bound is a kernel timer with microsecond precision, so short timer periods
// keep their length instead of rounding up to whole milliseconds.
class EventWaiter : public QObject {
    Q_OBJECT
public:
    EventWaiter();
    ~EventWaiter() override;

    void waitFor(Micros maxWait);

private:
    void drain();

    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace forms
