#include "internal/DesktopCover.h"

#include "Application.h"
#include "Form.h"
#include "internal/HostWindow.h"
#include "internal/InputGrab.h"
#include "internal/KeyRouter.h"
#include "internal/PointerForwarding.h"
#include "internal/PostIfAlive.h"
#include "internal/ServerDrawing.h"
#include "internal/widgets/BlackoutWindow.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/KeyEvents.h"
#include "internal/widgets/PointerEvents.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace forms {
namespace {

// Every form's cover, in the order the forms were created.
std::vector<DesktopCover*>& covers()
{
    static std::vector<DesktopCover*> all;
    return all;
}

} // namespace

DesktopCover::DesktopCover(Form& form)
    : form_(form)
{
    covers().push_back(this);
}

DesktopCover::~DesktopCover()
{
    uncover();
    covers().erase(std::remove(covers().begin(), covers().end(), this), covers().end());
}

bool DesktopCover::hosted() const
{
    // The full-screen form belongs to the host from its Load on, before it is
    // shown there: its stacking is the host's business, never ours.
    const HostWindow* host = HostWindow::current();
    return host && (host->embeds(form_.window()) || form_.coversScreen());
}

void DesktopCover::cover()
{
    FormWindow* window = form_.window();
    if (HostWindow* host = HostWindow::current()) {
        // The host owns the screen and the input; the form only draws.
        host->embed(window);
        return;
    }
    window->showFullScreen();
    window->raise();
    window->activateWindow();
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
    auto blackout = std::make_unique<BlackoutWindow>(screen, form_.window()->windowTitle());
    // Where the X server can fill the window with black itself, the toolkit
    // paints nothing and keeps no screen-sized picture of the window.
    ServerDrawing::fillBlack(*blackout);
    Form& form = form_;
    blackout->onPointerMove = [&form](const QMouseEvent& event) {
        // Measured from the form's corner, as if the form reached over this screen too.
        const QPointF onForm = form.window()->mapFromGlobal(event.globalPosition());
        const QMouseEvent moved(QEvent::MouseMove, onForm, event.globalPosition(), event.button(), event.buttons(),
                                event.modifiers());
        postMouseMove(form, pointerArguments(moved));
    };
    blackout->onKeyPress = [&form](const QKeyEvent& event) {
        // Only a form with KeyPreview sees keys typed here: there is no
        // control on this screen to have the focus.
        const KeyStroke stroke = keyStroke(event);
        postIfAlive(form, [stroke](Form& target) { KeyRouter::preview(target, stroke); });
    };
    blackout->onCloseRequested = [&form] { form.requestClose(); };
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

void DesktopCover::setTopmost(bool topmost)
{
    topmost_ = topmost;
    form_.applyWindowFlags();
    for (const ScreenCover& cover : blackouts_)
        cover.blackout->setTopmost(topmost);
    if (hosted())
        return;
    FormWindow* window = form_.window();
    if (topmost && window->isVisible())
        window->raise();
    // Leaving the band gives the desktop back, keyboard and pointer included;
    // a full-screen form that enters it takes them.
    if (!topmost)
        grab_.reset();
    else if (form_.coversScreen() && window->isVisible())
        grabInput();
}

void DesktopCover::grabInput()
{
    if (!grab_)
        grab_ = std::make_unique<InputGrab>(form_);
}

void DesktopCover::restoreDesktop()
{
    Application& app = Application::current();
    while (app.pointerDisplayCount() < 0)
        app.adjustPointerDisplayCount(1, Application::PointerCountKey());
    for (DesktopCover* cover : covers()) {
        if (cover->isTopmost())
            cover->setTopmost(false);
    }
}

} // namespace forms
