#include "internal/HostWindow.h"

#include "Application.h"
#include "internal/DisplayWatch.h"
#include "internal/EventWaiter.h"
#include "internal/PostIfAlive.h"
#include "internal/WindowSystem.h"
#include "internal/widgets/HostView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace forms {
namespace {

HostWindow* currentHost = nullptr;

// Our windows inside the host only draw: the host owns the input.
constexpr Qt::WindowFlags PassThroughFlags =
    Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;

// Events arrive with the "sent by another client" bit set in their type.
constexpr std::uint8_t EventTypeMask = 0x7F;

std::string hexId(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

double devicePixelRatio()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

std::unique_ptr<HostWindow> HostWindow::open(const HostSelection& selection, std::string& error)
{
    if (!WindowSystem::isX11()) {
        error = "drawing into another program's window needs an X11 display";
        return nullptr;
    }
    int screenNumber = 0;
    xcb_connection_t* watch = xcb_connect(nullptr, &screenNumber);
    if (!watch || xcb_connection_has_error(watch)) {
        if (watch)
            xcb_disconnect(watch);
        error = "cannot open the display to watch the host window";
        return nullptr;
    }
    std::uint32_t id = selection.windowId;
    if (selection.kind == HostSelection::Kind::RootWindow) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(watch));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        id = it.data->root;
    }

    // Watching first and measuring second leaves no moment in which the
    // window could go unnoticed.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_void_cookie_t watched = xcb_change_window_attributes_checked(watch, id, XCB_CW_EVENT_MASK, &mask);
    xcb_get_geometry_cookie_t asked = xcb_get_geometry(watch, id);
    xcb_generic_error_t* failure = xcb_request_check(watch, watched);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(watch, asked, nullptr);
    if (failure || !geometry) {
        std::free(failure);
        std::free(geometry);
        xcb_disconnect(watch);
        const char* display = std::getenv("DISPLAY");
        error = "there is no window " + hexId(id) + " on the display" + (display ? std::string(" ") + display : "");
        return nullptr;
    }
    const QSize physical(geometry->width, geometry->height);
    std::free(geometry);
    return std::unique_ptr<HostWindow>(new HostWindow(watch, id, physical));
}

HostWindow::HostWindow(xcb_connection_t* watch, std::uint32_t id, QSize physical)
    : watch_(watch)
    , id_(id)
    , physical_(physical)
{
    currentHost = this;
    const QSize logical = logicalHostSize();
    scale_ = fitScale(logical);
    // A scaled screen keeps the host's shape, so the scaled form fills the
    // host exactly and the stage lands in its middle.
    screen_ = scaled() ? QSize(int(std::lround(logical.width() / scale_)), int(std::lround(logical.height() / scale_)))
                       : logical;
    foreign_ = QWindow::fromWinId(id);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(watch_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &HostWindow::readHostEvents);
    // The host's word ends a wait that goes without the toolkit's round too.
    EventWaiter::watchDescriptor(xcb_get_file_descriptor(watch_));
    // Events that arrived with the replies are already queued.
    QMetaObject::invokeMethod(this, &HostWindow::readHostEvents, Qt::QueuedConnection);
}

HostWindow::~HostWindow()
{
    view_.reset();
    // Our windows inside the host are the host's children on the display;
    // they go back to being our own before the host's stand-in is deleted,
    // which would otherwise take them with it.
    if (form_ && form_->windowHandle() && form_->windowHandle()->parent() == foreign_)
        form_->windowHandle()->setParent(nullptr);
    delete foreign_;
    delete notifier_;
    EventWaiter::forgetDescriptor(xcb_get_file_descriptor(watch_));
    xcb_disconnect(watch_);
    Screen::setMetrics(std::nullopt);
    if (currentHost == this)
        currentHost = nullptr;
}

HostWindow* HostWindow::current() { return currentHost; }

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

HostView* HostWindow::previewOf(const QWidget* formWindow) const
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
    // A host resized since the form was laid out shows it fitted, too.
    if (scaled() || logicalHostSize() != screen_) {
        showInView();
        formWindow->show();
        return;
    }
    formWindow->setWindowFlags(PassThroughFlags);
    formWindow->winId();
    formWindow->windowHandle()->setParent(foreign_);
    formWindow->setGeometry(0, 0, screen_.width(), screen_.height());
    formWindow->show();
}

void HostWindow::showInView()
{
    if (!view_) {
        // The form is laid out at its screen's size off the screen, and a
        // view inside the host draws it. The view comes first, so that a
        // stage the X server shows finds it when the form appears; a form
        // shown already leaves the screen only once the view covers the host.
        view_ = std::make_unique<HostView>(*form_);
        // Flags given before the window exists are announced once, with it.
        view_->setWindowFlags(PassThroughFlags);
        view_->winId();
        view_->windowHandle()->setParent(foreign_);
    }
    view_->setFormScale(fitScale(logicalHostSize()));
    view_->setGeometry(QRect(QPoint(0, 0), logicalHostSize()));
    view_->show();
    form_->setAttribute(Qt::WA_DontShowOnScreen);
    form_->setGeometry(0, 0, screen_.width(), screen_.height());
}

void HostWindow::readHostEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(watch_)) {
        const std::uint8_t type = event->response_type & EventTypeMask;
        if (type == XCB_DESTROY_NOTIFY && reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == id_) {
            gone_ = true;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (configure->window == id_)
                followHostSize(QSize(configure->width, configure->height));
        }
        std::free(event);
    }
    // A server that shuts down destroys every window first, the host's
    // among them, and closes the connections after: one round trip tells a
    // host that closed its window from a display that went away, which ends
    // the program as a lost display.
    if (gone_ && !xcb_connection_has_error(watch_))
        std::free(xcb_get_input_focus_reply(watch_, xcb_get_input_focus(watch_), nullptr));
    if (xcb_connection_has_error(watch_)) {
        if (const DisplayWatch* display = DisplayWatch::current())
            display->lost();
        gone_ = true;
    }
    if (gone_) {
        // With nothing left to draw on, the saver ends as a host's SIGTERM
        // would end it. The run time does it as a program event, outside
        // the toolkit's frames.
        notifier_->setEnabled(false);
        ProgramEvents::post([] { End(); });
    }
}

void HostWindow::followHostSize(QSize physical)
{
    if (physical == physical_)
        return;
    physical_ = physical;
    // The form keeps the layout it was loaded with: it cannot lay itself out
    // again, and moving its controls would change what it reads of them. It
    // is fitted to the host's new size instead, through the view, which from
    // now on draws a form that was shown in the host directly.
    if (!form_)
        return;
    showInView();
    emit fitChanged();
}

} // namespace forms
