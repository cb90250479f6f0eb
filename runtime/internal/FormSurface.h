#pragma once

#include "internal/RunTimeOnly.h"

#include "FormLook.h"
#include "KeyStroke.h"
#include "internal/DisplayLinks.h"
#include "internal/surfaces/PointerArguments.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPointF;
class QTimer;
class QWidget;

namespace forms {

class Control;
class ControlOwner;
class DesktopCover;
class FormWindow;
class WaylandCover;
class WindowEndWatch;

// The frame that the window manager puts around a window, in pixels.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where a form's window goes, in pixels: the frame's corner and the client
// area's size.
struct FramePlacement {
    int left = 0;
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

// Shows a form the way a label's widget shows a label: it takes the form's
// whole look (title, colour, icon, frame, state, the topmost band) and
// decides from it the window's flags, whether the window covers the desktop
// (with black windows on the other screens and, in the topmost band, the
// keyboard and the pointer held) or is shown inside a host's window. The
// window's flags are given before the window system has a window for it; a
// window inside a host's window never gets a top-level window's flags. What
// the window system says comes back through callbacks: the pointer moving,
// a key on a screen without controls, a request to close, the frame. A
// window that another client destroys is the same as a request to close it:
// the form cannot be seen any more.
class FormSurface {
public:
    // The form is shown through the display links lent to the forms as it
    // is made: the program's own code makes its forms, with nothing else to
    // hand them.
    FormSurface(ControlOwner& owner, const std::string& name);
    ~FormSurface();
    FormSurface(const FormSurface&) = delete;
    FormSurface& operator=(const FormSurface&) = delete;

    QWidget* widget() const;

    void showLook(const FormLook& look);
    // Where the window goes while it is not maximized.
    void place(const FramePlacement& placement);

    // Asks the window manager, before the window is shown, what frame it
    // will put around it; the answer comes through onFrameKnown.
    void learnFrame();
    // Shows the window, the focus on the first of `focusOrder` that takes it.
    void show(const std::vector<Control*>& focusOrder);
    void hide();
    // A modal window: the window that was active gets the keyboard back
    // when the modal one goes, also where no window manager would hand it back.
    void beginModal();
    void endModal();

    // Whether the window is drawn inside a host's window, which owns the
    // screen, the stacking and the input.
    bool hosted() const;

    // What the window system says, in the forms' terms.
    PointerMoved onPointerMove;
    KeyPressed onKeyPress;
    std::function<void()> onCloseRequested;
    std::function<void(const FrameMargins& frame)> onFrameKnown;
    // A covering window took another size with its screen.
    std::function<void()> onResized;

private:
    // A maximized borderless form covers the desktop.
    bool coversScreen() const;
    void applyFlags();
    void applyPlacement();
    void placeFocus(const std::vector<Control*>& focusOrder);
    void readFrame();
    void announcePointer();
    // The form covers the desktop on surfaces of the run time's own, on a
    // Wayland connection of its own: false where there is none.
    bool coverOnWayland();
    void followWaylandSize(QSize size);
    void deliverPointer(const QPointF& position, bool onForm);
    void deliverKey(int qtKey, int modifiers, const QString& text, bool pressed);
    // While the toolkit draws any of the form, its picture goes to the
    // form's surface at a steady frame rate.
    void showFrame();
    void watchWindowEnd();

    const DisplayLinks links_;
    FormWindow* window_ = nullptr;
    std::unique_ptr<DesktopCover> cover_;
    std::unique_ptr<WaylandCover> wayland_;
    std::unique_ptr<QTimer> frames_;
    FormLook look_;
    FramePlacement placement_;
    // The frame learnt before the window was shown, which the toolkit does
    // not count until the window manager has framed the window.
    FrameMargins learnt_;
    // The window flags last handed to the window system, as bits; -1 before the first.
    int appliedFlags_ = -1;
    struct Modal;
    std::unique_ptr<Modal> modal_;
    // Hears that another client destroyed the window the form is shown in.
    std::unique_ptr<WindowEndWatch> endWatch_;
};

} // namespace forms
