#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/x11/GrabRequests.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace forms {

class ControlOwner;
class Timer;
class XConnections;

// Holds the display's keyboard and pointer for a full-screen window while it
// is up, so that keys reach it whichever window had the focus and no other
// program takes the pointer. The pointer grab lets events over our own
// windows arrive as they would anyway, so each control still gets its own
// MouseMove. A window that is not on the screen yet cannot be grabbed, and
// another program may hold the grab for a while (a menu that is open, say):
// the grab is tried again, often at first and then at a slower pace for as
// long as the form is up, on the run time's own timers. Released when the
// object goes.
class InputGrab {
public:
    // The owner's timers retry the grab while the owner is loaded; the grab
    // goes over `connections`, which outlive it, and there is none to take
    // without them.
    InputGrab(QWidget& window, ControlOwner& owner, const XConnections* connections);
    ~InputGrab();
    InputGrab(const InputGrab&) = delete;
    InputGrab& operator=(const InputGrab&) = delete;

    static constexpr int RetryIntervalMs = 20;
    // After this many quick tries (two seconds) the grab is left to another
    // program for now, and standard error says so once.
    static constexpr int QuickAttempts = 100;
    static constexpr int SlowRetryIntervalMs = 1000;

    // What the line on standard error says when the grab is still refused:
    // the refusal of each device that is not held, nothing for one held.
    static std::string refusalText(std::optional<GrabRequests::Status> keyboard,
                                   std::optional<GrabRequests::Status> pointer);

private:
    void tryGrab();

    QPointer<QWidget> window_;
    const XConnections* connections_ = nullptr;
    std::unique_ptr<Timer> retry_;
    int attempts_ = 0;
    bool keyboard_ = false;
    bool pointer_ = false;
    GrabRequests::Status keyboardRefusal_ = GrabRequests::Status::NoAnswer;
    GrabRequests::Status pointerRefusal_ = GrabRequests::Status::NoAnswer;
};

} // namespace forms
