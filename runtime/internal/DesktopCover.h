#pragma once

#include "internal/RunTimeOnly.h"

#include "KeyStroke.h"
#include "internal/DisplayLinks.h"
#include "internal/surfaces/PointerArguments.h"

#include <QMetaObject>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QScreen;

namespace forms {

class BlackoutWindow;
class ControlOwner;
class FormWindow;
class InputGrab;
class PointerMovementFilter;

// Covers the desktop for a form's window and gives it back. A covering
// window fills the primary screen (or the host window that a screen saver
// host gave), and plain black windows fill the other screens, those that
// come and go while it covers included. When the primary screen changes
// size, or another monitor becomes the primary one, the window follows it
// and says so through onPrimaryScreenChanged; with no monitor active the
// window covers the X screen as it is. In the topmost band the window stays
// above every other program's, and a covering window there also holds the
// keyboard and the pointer. Every form's surface has one; only a maximized
// borderless form ever covers. Input on the black windows goes out through
// the callbacks, as if it were input on the form's window.
class DesktopCover {
public:
    // The owner's timers retry the input grab. The cover is drawn and
    // holds the input through `links`, which outlive it; a host among them
    // owns the screen and the input.
    DesktopCover(FormWindow& window, ControlOwner& owner, const DisplayLinks& links);
    ~DesktopCover();
    DesktopCover(const DesktopCover&) = delete;
    DesktopCover& operator=(const DesktopCover&) = delete;

    // Shows the window over the screens, holding the input in the topmost band.
    void cover(bool topmost);
    // Takes the black windows down and lets the keyboard and pointer go; the
    // form hides its own window.
    void uncover();

    // Puts the window and its black windows into the topmost band or takes
    // them out. A window inside a host stays as the host stacks it; one that
    // covers the desktop takes the input in the band and lets it go outside.
    void setTopmost(bool topmost, bool hosted, bool covers);

    // Gives the pointer back, as the program's own quit path does.
    static void restorePointer();

    PointerMoved onPointerMove;
    KeyPressed onKeyPress;
    std::function<void()> onCloseRequested;
    // The primary screen changed or took another size: the window is to be
    // placed over it again; `resized` when the size the form was laid out
    // for changed.
    std::function<void(bool resized)> onPrimaryScreenChanged;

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
    // Puts the window over the primary screen as it is now and black over
    // the others, and says so through onPrimaryScreenChanged.
    void followPrimaryScreen();

    FormWindow& window_;
    ControlOwner& owner_;
    const DisplayLinks links_;
    std::vector<ScreenCover> blackouts_;
    QMetaObject::Connection screenAdded_;
    QMetaObject::Connection screenRemoved_;
    QMetaObject::Connection primaryChanged_;
    QMetaObject::Connection primaryResized_;
    // The size, in pixels, that the form was last laid out for.
    QSize laidOut_;
    std::unique_ptr<InputGrab> grab_;
    std::unique_ptr<PointerMovementFilter> movements_;
    bool topmost_ = false;
};

} // namespace forms
