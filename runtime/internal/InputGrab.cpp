#include "internal/InputGrab.h"

#include "Timer.h"
#include "internal/ProgramName.h"
#include "internal/x11/GrabRequests.h"

#include <QWidget>

#include <cstdio>
#include <string>

namespace forms {
namespace {

// Why the X server refused a grab, for the line that says so. The window
// not being viewable is ours to fix, not another program's doing: no monitor
// shows the screen yet, or a window manager has not mapped the window.
std::string reasonFor(GrabRequests::Status status)
{
    switch (status) {
    case GrabRequests::Status::HeldElsewhere: return "another program holds the ";
    case GrabRequests::Status::Frozen: return "another program has frozen the ";
    case GrabRequests::Status::NotViewable: return "the show's window is not viewable yet, so it cannot hold the ";
    default: return "the X server refused to give the show the ";
    }
}

} // namespace

std::string InputGrab::refusalText(std::optional<GrabRequests::Status> keyboard,
                                   std::optional<GrabRequests::Status> pointer)
{
    if (keyboard && pointer && reasonFor(*keyboard) == reasonFor(*pointer))
        return reasonFor(*keyboard) + "keyboard and the pointer";
    std::string text;
    if (keyboard)
        text = reasonFor(*keyboard) + "keyboard";
    if (pointer)
        text += (text.empty() ? "" : "; ") + reasonFor(*pointer) + "pointer";
    return text;
}

InputGrab::InputGrab(QWidget& window, ControlOwner& owner, const XConnections* connections)
    : window_(&window)
    , connections_(connections)
{
    // Elsewhere (Wayland, the headless platform) there is no display to grab:
    // a Wayland compositor hands the input to the focused surface itself.
    if (!GrabRequests::available(connections_))
        return;
    retry_ = std::make_unique<Timer>(owner, "InputGrab", RetryIntervalMs, false);
    retry_->onTimer = [this] { tryGrab(); };
    tryGrab();
}

InputGrab::~InputGrab() { GrabRequests::release(connections_, keyboard_, pointer_); }

void InputGrab::tryGrab()
{
    if (!window_ || !GrabRequests::available(connections_)) {
        retry_->setEnabled(false);
        return;
    }
    const auto window = static_cast<std::uint32_t>(window_->winId());
    if (!keyboard_) {
        keyboardRefusal_ = GrabRequests::grabKeyboard(connections_, window);
        keyboard_ = keyboardRefusal_ == GrabRequests::Status::Taken;
    }
    if (!pointer_) {
        pointerRefusal_ = GrabRequests::grabPointer(connections_, window);
        pointer_ = pointerRefusal_ == GrabRequests::Status::Taken;
    }
    if (keyboard_ && pointer_) {
        retry_->setEnabled(false);
        return;
    }
    if (++attempts_ == QuickAttempts) {
        // Without the grab, keys typed while another window has the focus
        // do not reach the show; the pointer still ends it wherever it moves
        // over the show's windows.
        std::fprintf(stderr, "%s: %s; the show runs without the grab and keeps trying\n", ProgramName::get().c_str(),
                     refusalText(keyboard_ ? std::nullopt : std::optional(keyboardRefusal_),
                                 pointer_ ? std::nullopt : std::optional(pointerRefusal_))
                         .c_str());
        retry_->setInterval(SlowRetryIntervalMs);
    }
    retry_->setEnabled(true);
}

} // namespace forms
