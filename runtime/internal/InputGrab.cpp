#include "internal/InputGrab.h"

#include "Timer.h"
#include "internal/WindowSystem.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace forms {
namespace {

constexpr std::uint16_t PointerEvents =
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;

// Why the X server refused a grab, for the line that says so. The window
// not being viewable is ours to fix, not another program's doing: no monitor
// shows the screen yet, or a window manager has not mapped the window.
std::string reasonFor(int status)
{
    switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED: return "another program holds the ";
    case XCB_GRAB_STATUS_FROZEN: return "another program has frozen the ";
    case XCB_GRAB_STATUS_NOT_VIEWABLE: return "the show's window is not viewable yet, so it cannot hold the ";
    default: return "the X server refused to give the show the ";
    }
}

} // namespace

std::string InputGrab::refusalText(std::optional<int> keyboard, std::optional<int> pointer)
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

InputGrab::InputGrab(QWidget& window, ControlOwner& owner)
    : window_(&window)
{
    // Elsewhere (Wayland, the headless platform) there is no display to grab:
    // a Wayland compositor hands the input to the focused surface itself.
    if (!WindowSystem::x11Connection())
        return;
    retry_ = std::make_unique<Timer>(owner, "InputGrab", RetryIntervalMs, false);
    retry_->onTimer = [this] { tryGrab(); };
    tryGrab();
}

InputGrab::~InputGrab()
{
    xcb_connection_t* connection = WindowSystem::x11Connection();
    if (!connection)
        return;
    if (keyboard_)
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    if (pointer_)
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void InputGrab::tryGrab()
{
    xcb_connection_t* connection = WindowSystem::x11Connection();
    if (!window_ || !connection) {
        retry_->setEnabled(false);
        return;
    }
    const xcb_window_t window = static_cast<xcb_window_t>(window_->winId());
    if (!keyboard_) {
        // Keys go to this window whatever has the focus.
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            connection,
            xcb_grab_keyboard(connection, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        keyboardRefusal_ = reply ? reply->status : NoAnswer;
        keyboard_ = keyboardRefusal_ == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
    }
    if (!pointer_) {
        xcb_grab_pointer_reply_t* reply =
            xcb_grab_pointer_reply(connection,
                                   xcb_grab_pointer(connection, 1, window, PointerEvents, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                   nullptr);
        pointerRefusal_ = reply ? reply->status : NoAnswer;
        pointer_ = pointerRefusal_ == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
    }
    if (keyboard_ && pointer_) {
        retry_->setEnabled(false);
        return;
    }
    if (++attempts_ == QuickAttempts) {
        // Without the grab, keys typed while another window has the focus
        // do not reach the show; the pointer still ends it wherever it moves
        // over the show's windows.
        std::fprintf(stderr, "%s: %s; the show runs without the grab and keeps trying\n",
                     QCoreApplication::applicationName().toUtf8().constData(),
                     refusalText(keyboard_ ? std::nullopt : std::optional(keyboardRefusal_),
                                 pointer_ ? std::nullopt : std::optional(pointerRefusal_))
                         .c_str());
        retry_->setInterval(SlowRetryIntervalMs);
    }
    retry_->setEnabled(true);
}

} // namespace forms
