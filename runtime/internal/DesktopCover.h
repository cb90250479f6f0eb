#pragma once

#include "internal/RunTimeOnly.h"

#include <QMetaObject>
#include <QSize>

#include <memory>
#include <vector>

class QScreen;

namespace forms {

class BlackoutWindow;
class Form;
class InputGrab;

// Covers the desktop for a form and gives it back. A covering form's window
// fills the primary screen (or the host window that a screen saver host
// gave), and plain black windows fill the other screens, those that come
// and go while it covers included. When the primary screen changes size, or
// another monitor becomes the primary one, the form's window follows it and
// the form hears of its new size through its Resize event; with no monitor
// active the form covers the X screen as it is. In the topmost band
// the form's window stays above every other program's, and a covering form
// there also holds the keyboard and the pointer. Every form has one; only a
// maximized borderless form ever covers.
class DesktopCover {
public:
    explicit DesktopCover(Form& form);
    ~DesktopCover();
    DesktopCover(const DesktopCover&) = delete;
    DesktopCover& operator=(const DesktopCover&) = delete;

    // Shows the form's window over the screens.
    void cover();
    // Takes the black windows down and lets the keyboard and pointer go; the
    // form hides its own window.
    void uncover();

    bool isTopmost() const { return topmost_; }
    void setTopmost(bool topmost);
    // Whether the form's window is drawn inside a host's window, which owns
    // the screen, the stacking and the input.
    bool hosted() const;

    // Gives the whole desktop back, as the program's own quit path does: the
    // pointer shown again and every form's window out of the topmost band.
    static void restoreDesktop();

private:
    // The black window over one screen other than the primary.
    struct ScreenCover {
        QScreen* screen = nullptr;
        std::unique_ptr<BlackoutWindow> blackout;
    };

    void grabInput();
    void coverScreen(QScreen* screen);
    void uncoverScreen(QScreen* screen);
    // Follows the size of whichever screen is the primary one now.
    void watchPrimaryScreen();
    // Puts the form over the primary screen as it is now and black over the
    // others, and tells the form when its size changed.
    void followPrimaryScreen();

    Form& form_;
    std::vector<ScreenCover> blackouts_;
    QMetaObject::Connection screenAdded_;
    QMetaObject::Connection screenRemoved_;
    QMetaObject::Connection primaryChanged_;
    QMetaObject::Connection primaryResized_;
    // The size, in pixels, that the form was last laid out for.
    QSize laidOut_;
    std::unique_ptr<InputGrab> grab_;
    bool topmost_ = false;
};

} // namespace forms
