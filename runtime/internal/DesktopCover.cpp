#include "internal/DesktopCover.h"

#include "Application.h"
#include "Screen.h"
#include "internal/HostWindow.h"
#include "internal/InputGrab.h"
#include "internal/PointerMovementFilter.h"
#include "internal/RunTimeKeys.h"
#include "internal/ServerDrawing.h"
#include "internal/WindowSystem.h"
#include "internal/widgets/BlackoutWindow.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/PointerEvents.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace forms {

DesktopCover::DesktopCover(FormWindow& window, ControlOwner& owner, const DisplayLinks& links)
    : window_(window)
    , owner_(owner)
    , links_(links)
{
}

DesktopCover::~DesktopCover() { uncover(); }

void DesktopCover::cover(bool topmost)
{
    topmost_ = topmost;
    if (links_.host) {
        // The host owns the screen and the input; the form only draws.
        links_.host->embed(&window_);
        return;
    }
    // On X11 only a real change of the pointer's place reaches the form as a
    // movement, from the first report on, which goes out as the window
    // appears.
    if (WindowSystem::isX11() && !movements_)
        movements_ = std::make_unique<PointerMovementFilter>(links_.x11);
    window_.showFullScreen();
    window_.raise();
    window_.activateWindow();
    const Screen::Metrics laidOut = Screen::metrics();
    laidOut_ = QSize(laidOut.widthPixels, laidOut.heightPixels);
    for (QScreen* screen : QGuiApplication::screens())
        coverScreen(screen);
    // A monitor plugged in while the form covers the desktop is covered at
    // once, and the cover of one unplugged goes with it: the toolkit would
    // otherwise move that black window onto a screen that remains. When the
    // primary screen changes size, or another monitor becomes the primary
    // one (the first monitor of a desktop that had none included), the form
    // follows it.
    if (!screenAdded_) {
        screenAdded_ = QObject::connect(qApp, &QGuiApplication::screenAdded, qApp,
                                        [this](QScreen* screen) { coverScreen(screen); });
        screenRemoved_ = QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp,
                                          [this](QScreen* screen) { uncoverScreen(screen); });
        primaryChanged_ = QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, qApp,
                                           [this](QScreen*) { followPrimaryScreen(); });
        watchPrimaryScreen();
    }
    if (topmost_)
        grabInput();
}
void DesktopCover::uncover()
{
    for (QMetaObject::Connection* connection : {&screenAdded_, &screenRemoved_, &primaryChanged_, &primaryResized_}) {
        QObject::disconnect(*connection);
        *connection = QMetaObject::Connection();
    }
    grab_.reset();
    movements_.reset();
    blackouts_.clear();
}

void DesktopCover::watchPrimaryScreen()
{
    QObject::disconnect(primaryResized_);
    primaryResized_ = QMetaObject::Connection();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        primaryResized_ = QObject::connect(primary, &QScreen::geometryChanged, qApp, [this] { followPrimaryScreen(); });
}

void DesktopCover::followPrimaryScreen()
{
    watchPrimaryScreen();
    QScreen* primary = QGuiApplication::primaryScreen();
    // The form covers the primary screen itself, and black covers every
    // other one, the screen that was the primary included if it remains.
    uncoverScreen(primary);
    for (QScreen* screen : QGuiApplication::screens())
        coverScreen(screen);
    if (primary && window_.windowHandle() && window_.windowHandle()->screen() != primary)
        window_.windowHandle()->setScreen(primary);
    // The program hears that its form took another size and lays it out
    // again; a screen that only moved, or a monitor of the same size taking
    // over, changes nothing on the form.
    const Screen::Metrics now = Screen::metrics();
    const QSize size(now.widthPixels, now.heightPixels);
    const bool resized = size != laidOut_;
    laidOut_ = size;
    if (onPrimaryScreenChanged)
        onPrimaryScreenChanged(resized);
}

void DesktopCover::coverScreen(QScreen* screen)
{
    // The form itself covers the primary screen.
    if (screen == QGuiApplication::primaryScreen())
        return;
    for (const ScreenCover& cover : blackouts_) {
        if (cover.screen == screen)
            return;
    }
    auto blackout = std::make_unique<BlackoutWindow>(screen, window_.windowTitle(), links_.x11);
    // Where the X server can fill the window with black itself, the toolkit
    // paints nothing and keeps no screen-sized picture of the window.
    ServerDrawing::fillBlack(*blackout, links_.x11);
    blackout->onPointerMove = [this](const QMouseEvent& event) {
        // Measured from the form's corner, as if the form reached over this screen too.
        const QPointF onForm = window_.mapFromGlobal(event.globalPosition());
        const QMouseEvent moved(QEvent::MouseMove, onForm, event.globalPosition(), event.button(), event.buttons(),
                                event.modifiers());
        if (onPointerMove)
            onPointerMove(pointerArguments(moved));
    };
    blackout->onKeyPress = [this](const KeyPress& press) { return onKeyPress && onKeyPress(press); };
    blackout->onCloseRequested = [this] {
        if (onCloseRequested)
            onCloseRequested();
    };
    blackout->setTopmost(topmost_);
    blackout->showFullScreen();
    blackouts_.push_back(ScreenCover{screen, std::move(blackout)});
    // Monitors may overlap (a mirrored one, or the whole screen shown beside
    // a part of it): the black over another monitor stays below the form.
    if (window_.isVisible())
        window_.raise();
}

void DesktopCover::uncoverScreen(QScreen* screen)
{
    blackouts_.erase(std::remove_if(blackouts_.begin(), blackouts_.end(),
                                    [screen](const ScreenCover& cover) { return cover.screen == screen; }),
                     blackouts_.end());
}

void DesktopCover::setTopmost(bool topmost, bool hosted, bool covers)
{
    topmost_ = topmost;
    for (const ScreenCover& cover : blackouts_)
        cover.blackout->setTopmost(topmost);
    if (hosted)
        return;
    if (topmost && window_.isVisible())
        window_.raise();
    // Leaving the band gives the desktop back, keyboard and pointer included;
    // a full-screen form that enters it takes them.
    if (!topmost)
        grab_.reset();
    else if (covers && window_.isVisible())
        grabInput();
}

void DesktopCover::grabInput()
{
    if (!grab_)
        grab_ = std::make_unique<InputGrab>(window_, owner_, links_.x11);
}

void DesktopCover::restorePointer()
{
    Application& app = Application::current();
    while (app.pointerDisplayCount() < 0)
        app.adjustPointerDisplayCount(1, RunTimeKeys::key());
}

} // namespace forms
