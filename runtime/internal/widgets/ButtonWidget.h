#pragma once

#include "internal/RunTimeOnly.h"

#include "ButtonLook.h"
#include "KeyStroke.h"

#include <QPushButton>

#include <functional>

namespace forms {

// A push button that also clicks on Enter while it has the focus, as
// buttons on the desktop's dialogs do. Its clicks and the key presses it
// gets go out through callbacks.
class ButtonWidget : public QPushButton {
    Q_OBJECT
public:
    ButtonWidget();

    // Applies what differs from the look shown before; a new button shows
    // no caption in the toolkit's font.
    void showLook(const ButtonLook& look);

    std::function<void()> onClick;
    KeyPressed onKeyPress;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ButtonLook look_;
    bool lookShown_ = false;
};

} // namespace forms
