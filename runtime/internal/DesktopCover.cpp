#include "internal/DesktopCover.h"

#include "Application.h"
#include "internal/HostWindow.h"
#include "internal/InputGrab.h"
#include "internal/ServerDrawing.h"
#include "internal/widgets/BlackoutWindow.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/PointerEvents.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace forms {

DesktopCover::DesktopCover(FormWindow& window, ControlOwner& owner)
    : window_(window)
    , owner_(owner)
{
}

DesktopCover::~DesktopCover() { uncover(); }

void DesktopCover::cover(bool topmost)
{
    topmost_ = topmost;
    if (HostWindow* host = HostWindow::current()) {
        // The host owns the screen and the input; the form only draws.
        host->embed(&window_);
        return;
    }
    window_.showFullScreen();
    window_.raise();
    window_.activateWindow();
    for (QScreen* screen : QGuiApplication::screens())
        coverScreen(screen);
    // A monitor plugged in while the form covers the desktop is covered at
    // once, and the cover of one unplugged goes with it: the toolkit would
    // otherwise move that black window onto a screen that remains.
    if (!screenAdded_) {
        screenAdded_ = QObject::connect(qApp, &QGuiApplication::screenAdded, qApp,
                                        [this](QScreen* screen) { coverScreen(screen); });
        screenRemoved_ = QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp,
                                          [this](QScreen* screen) { uncoverScreen(screen); });
    }
    if (topmost_)
        grabInput();
}
void DesktopCover::uncover()
{
    QObject::disconnect(screenAdded_);
    QObject::disconnect(screenRemoved_);
    screenAdded_ = screenRemoved_ = QMetaObject::Connection();
    grab_.reset();
    blackouts_.clear();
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
    auto blackout = std::make_unique<BlackoutWindow>(screen, window_.windowTitle());
    // Where the X server can fill the window with black itself, the toolkit
    // paints nothing and keeps no screen-sized picture of the window.
    ServerDrawing::fillBlack(*blackout);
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
        grab_ = std::make_unique<InputGrab>(window_, owner_);
}

void DesktopCover::restorePointer()
{
    Application& app = Application::current();
    while (app.pointerDisplayCount() < 0)
        app.adjustPointerDisplayCount(1, Application::PointerCountKey());
}

} // namespace forms
