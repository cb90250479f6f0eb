#include "internal/InputGrab.h"

#include "Form.h"
#include "Timer.h"
#include "internal/widgets/FormWindow.h"
#include "internal/x11/GrabRequests.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>

namespace forms {

InputGrab::InputGrab(Form& form)
    : window_(form.window())
{
    // Elsewhere (Wayland, the headless platform) there is no display to grab:
    // a Wayland compositor hands the input to the focused surface itself.
    if (!GrabRequests::available())
        return;
    retry_ = std::make_unique<Timer>(form, "InputGrab", RetryIntervalMs, false);
    retry_->onTimer = [this] { tryGrab(); };
    tryGrab();
}

InputGrab::~InputGrab() { GrabRequests::release(keyboard_, pointer_); }

void InputGrab::tryGrab()
{
    if (!window_ || !GrabRequests::available()) {
        retry_->setEnabled(false);
        return;
    }
    const auto window = static_cast<std::uint32_t>(window_->winId());
    if (!keyboard_)
        keyboard_ = GrabRequests::grabKeyboard(window) == GrabRequests::Status::Taken;
    if (!pointer_)
        pointer_ = GrabRequests::grabPointer(window) == GrabRequests::Status::Taken;
    if (keyboard_ && pointer_) {
        retry_->setEnabled(false);
        return;
    }
    if (++attempts_ == QuickAttempts) {
        // Without the grab, keys typed while another window has the focus
        // do not reach the show; the pointer still ends it wherever it moves
        // over the show's windows.
        std::fprintf(stderr, "%s: another program holds the %s; the show runs without the grab and keeps trying\n",
                     QCoreApplication::applicationName().toUtf8().constData(),
                     keyboard_ ? "pointer" : (pointer_ ? "keyboard" : "keyboard and the pointer"));
        retry_->setInterval(SlowRetryIntervalMs);
    }
    retry_->setEnabled(true);
}

} // namespace forms
