#include "internal/HostWindow.h"

#include "Application.h"
#include "internal/DisplayWatch.h"
#include "internal/HostView.h"
#include "internal/PostIfAlive.h"
#include "internal/WindowSystem.h"
#include "internal/x11/HostWindowWatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace forms {
namespace {

double devicePixelRatio()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

std::unique_ptr<HostWindow> HostWindow::open(const HostSelection& selection, XConnections& connections,
                                             const DisplayWatch* display, std::string& error)
{
    if (!WindowSystem::isX11()) {
        error = "drawing into another program's window needs an X11 display";
        return nullptr;
    }
    std::unique_ptr<HostWindowWatch> watch = HostWindowWatch::open(selection, connections, error);
    if (!watch)
        return nullptr;
    return std::unique_ptr<HostWindow>(new HostWindow(connections, std::move(watch), display));
}

HostWindow::HostWindow(XConnections& connections, std::unique_ptr<HostWindowWatch> watch, const DisplayWatch* display)
    : connections_(connections)
    , watch_(std::move(watch))
    , display_(display)
    , physical_(watch_->size().width, watch_->size().height)
{
    const QSize logical = logicalHostSize();
    scale_ = fitScale(logical);
    // A scaled screen keeps the host's shape, so the scaled form fills the
    // host exactly and the stage lands in its middle.
    screen_ = scaled() ? QSize(int(std::lround(logical.width() / scale_)), int(std::lround(logical.height() / scale_)))
                       : logical;
    watch_->follow([this](const HostWindowWatch::News& news) {
        if (gone_)
            return;
        if (news.resized)
            followHostSize(QSize(news.resized->width, news.resized->height));
        if (!news.gone)
            return;
        gone_ = true;
        // A display that went away ends the program as a lost display.
        if (news.displayGone && display_)
            display_->lost();
        // With nothing left to draw on, the saver ends as a host's SIGTERM
        // would end it. The run time does it as a program event, outside
        // the toolkit's frames.
        ProgramEvents::post([] { End(); });
    });
}

HostWindow::~HostWindow()
{
    view_.reset();
    watch_.reset();
    Screen::setMetrics(std::nullopt);
}

QSize HostWindow::logicalHostSize() const
{
    const double ratio = devicePixelRatio();
    return QSize(std::max(1, int(std::floor(physical_.width() / ratio))),
                 std::max(1, int(std::floor(physical_.height() / ratio))));
}

Screen::Metrics HostWindow::screenMetrics() const
{
    Screen::Metrics m;
    m.widthPixels = screen_.width();
    m.heightPixels = screen_.height();
    m.twipsPerPixelX = Screen::StandardTwipsPerPixel;
    m.twipsPerPixelY = Screen::StandardTwipsPerPixel;
    return m;
}

bool HostWindow::embeds(const QWidget* window) const { return window && window == form_; }

HostView* HostWindow::viewOf(const QWidget* formWindow) const
{
    return view_ && formWindow && view_->form() == formWindow ? view_.get() : nullptr;
}

double HostWindow::fitScale(QSize logicalHost)
{
    return std::min(
        {1.0, double(logicalHost.width()) / MinimumScreenWidth, double(logicalHost.height()) / MinimumScreenHeight});
}

void HostWindow::embed(QWidget* formWindow)
{
    form_ = formWindow;
    if (!view_) {
        // The form is laid out at its screen's size off the screen, and the
        // view shows it in the host. The view comes first, so that a stage
        // the X server shows finds it when the form appears; the form never
        // gets a window of the toolkit's.
        view_ = HostView::open(connections_, *form_, watch_->id(), physical_, devicePixelRatio());
    }
    form_->setAttribute(Qt::WA_DontShowOnScreen);
    form_->setGeometry(0, 0, screen_.width(), screen_.height());
    fitView();
    formWindow->show();
}

void HostWindow::fitView()
{
    if (view_)
        view_->fit(physical_, fitScale(logicalHostSize()));
}

void HostWindow::followHostSize(QSize physical)
{
    if (physical == physical_)
        return;
    physical_ = physical;
    // The form keeps the layout it was loaded with: it cannot lay itself out
    // again, and moving its controls would change what it reads of them. It
    // is fitted to the host's new size instead, through the view.
    if (!form_)
        return;
    fitView();
    emit fitChanged();
}

} // namespace forms
