#include "internal/DesktopCover.h"

#include "Application.h"
#include "Form.h"
#include "internal/HostWindow.h"
#include "internal/InputGrab.h"
#include "internal/widgets/BlackoutWindow.h"
#include "internal/widgets/FormWindow.h"

#include <QGuiApplication>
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
    if (blackouts_.empty()) {
        QScreen* primary = QGuiApplication::primaryScreen();
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen == primary)
                continue;
            auto blackout = std::make_unique<BlackoutWindow>(form_, screen);
            blackout->setTopmost(topmost_);
            blackout->showFullScreen();
            blackouts_.push_back(std::move(blackout));
        }
    }
    if (topmost_)
        grabInput();
}

void DesktopCover::uncover()
{
    grab_.reset();
    blackouts_.clear();
}

void DesktopCover::setTopmost(bool topmost)
{
    topmost_ = topmost;
    form_.applyWindowFlags();
    for (const auto& blackout : blackouts_)
        blackout->setTopmost(topmost);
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
        grab_ = std::make_unique<InputGrab>(*form_.window());
}

void DesktopCover::restoreDesktop()
{
    Application& app = Application::current();
    while (app.pointerDisplayCount() < 0)
        app.adjustPointerDisplayCount(1);
    for (DesktopCover* cover : covers()) {
        if (cover->isTopmost())
            cover->setTopmost(false);
    }
}

} // namespace forms
