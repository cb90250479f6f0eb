#include "internal/x11/XConnections.h"

#include "Application.h"
#include "internal/LaunchEnvironment.h"
#include "internal/RunTimeKeys.h"
#include "internal/WindowSystem.h"
#include "internal/x11/ServerDisplay.h"
#include "internal/x11/XcbOwned.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace forms {
namespace {

// The owner that took the toolkit's connection, for the plain functions
// that qAddPostRoutine and the loop's hand-over call, which carry nothing of
// their own.
XConnections* attached = nullptr;

bool usable(xcb_connection_t* connection) { return connection && xcb_connection_has_error(connection) == 0; }

} // namespace

XConnections::XConnections() = default;

XConnections::~XConnections()
{
    stopReadingOwnEvents();
    dropDrawing();
    if (own_)
        xcb_disconnect(own_);
    if (attached == this)
        attached = nullptr;
}

std::string XConnections::open(const LaunchEnvironment& launch)
{
    const std::string display = launch.display.value_or(std::string());
    if (display.empty()) {
        const bool wayland = LaunchEnvironment::isSet(launch.waylandDisplay);
        return std::string("cannot open the display: ")
            + (wayland ? "DISPLAY is not set" : "neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    displayName_ = display;
    if (own_)
        return {};
    // Given a place for the screen's number, the library checks that the
    // display has that screen.
    own_ = xcb_connect(display.c_str(), &screenNumber_);
    const int error = xcb_connection_has_error(own_);
    if (error == 0)
        return {};
    xcb_disconnect(own_);
    own_ = nullptr;
    // The server is there, but not the screen that the name asks for; the
    // toolkit would go on to give up in several lines of its own.
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        return std::string("cannot open the display \"") + display + "\": the display has no such screen";
    return std::string("cannot open the display \"") + display + "\"";
}

std::string XConnections::colourProblem() const
{
    if (!own_)
        return {};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(own_));
    for (int i = 0; i < screenNumber_ && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem || it.data->root_depth >= MinimumDepth)
        return {};
    return std::string("the display \"") + displayName_ + "\" has " + std::to_string(it.data->root_depth)
        + " bits a pixel, and the program draws only at " + std::to_string(MinimumDepth) + " bits a pixel or more";
}

void XConnections::attachToolkit()
{
    attached = this;
    if (!WindowSystem::isX11())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    toolkit_ = x11 ? x11->connection() : nullptr;
    // The toolkit's connection goes with the toolkit, and so do the drawing
    // made on it and the toolkit's watch of the program's own connection.
    qAddPostRoutine(&XConnections::toolkitLeaving);
}

void XConnections::toolkitLeaving()
{
    if (XConnections* connections = attached) {
        connections->stopReadingOwnEvents();
        connections->dropDrawing();
        connections->toolkit_ = nullptr;
    }
}

bool XConnections::broken() const
{
    return (toolkit_ && xcb_connection_has_error(toolkit_) != 0) || (own_ && xcb_connection_has_error(own_) != 0);
}

std::uint32_t XConnections::defaultRoot(xcb_connection_t* connection) const
{
    if (!connection)
        return XCB_WINDOW_NONE;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber_ && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : static_cast<std::uint32_t>(XCB_WINDOW_NONE);
}

ServerDisplay* XConnections::drawing()
{
    xcb_connection_t* connection = drawsOnOwn_ ? own_ : toolkit_;
    if (!usable(connection))
        return nullptr;
    if (drawing_)
        return drawing_.get();
    drawing_.reset(new ServerDisplay(connection, drawsOnOwn_));
    // The program's own connection hands its events out itself.
    if (drawsOnOwn_)
        listen(drawing_.get(), [display = drawing_.get()](const void* event) { display->handleEvent(event); });
    // The run time's loop sends what the drawing queued at the window
    // system's turn; a queued call of the toolkit's would wake the thread
    // through its event descriptor for every change, a write and a read
    // more each time.
    Application::addHandOver(&XConnections::sendPending, RunTimeKeys::key());
    return drawing_.get();
}

ServerDisplay* XConnections::serverDrawing() { return ServerDisplay::enabled() ? drawing() : nullptr; }

void XConnections::sendPending()
{
    // The owner drops the drawing when the toolkit goes, and with it what
    // was queued on the toolkit's connection.
    XConnections* connections = attached;
    ServerDisplay* display = connections ? connections->drawing_.get() : nullptr;
    if (!display)
        return;
    display->sendPending();
    // On the program's own connection, the events that came in with a
    // reply wait in its queue, where no wait sees them.
    if (display->onOwnConnection())
        connections->readQueuedOwnEvents();
}

void XConnections::dropDrawing()
{
    if (!drawing_)
        return;
    stopListening(drawing_.get());
    drawing_.reset();
}

void XConnections::listen(const void* key, Listener listener, std::function<void()> onBroken)
{
    if (!own_)
        return;
    listeners_.push_back(Listening{key, std::move(listener), std::move(onBroken)});
    if (!ownEvents_ && QCoreApplication::instance()) {
        ownEvents_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(own_), QSocketNotifier::Read);
        QObject::connect(ownEvents_.get(), &QSocketNotifier::activated, [this] { readOwnEvents(); });
    }
}

void XConnections::stopReadingOwnEvents() { ownEvents_.reset(); }

void XConnections::stopListening(const void* key)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [key](const Listening& listening) { return listening.key == key; }),
                     listeners_.end());
}

void XConnections::readOwnEvents()
{
    if (!own_ || ownBroken_)
        return;
    handOutEvents(false);
    if (xcb_connection_has_error(own_) == 0)
        return;
    // A connection that has broken stays readable; nothing is read from it
    // again. The notifier may be the caller: it is turned off, not deleted.
    ownBroken_ = true;
    if (ownEvents_)
        ownEvents_->setEnabled(false);
    eachListener([](const Listening& listening) {
        if (listening.onBroken)
            listening.onBroken();
    });
}

void XConnections::readQueuedOwnEvents()
{
    if (own_ && !ownBroken_)
        handOutEvents(true);
}

void XConnections::handOutEvents(bool queuedOnly)
{
    while (const XcbOwned<xcb_generic_event_t> event{queuedOnly ? xcb_poll_for_queued_event(own_)
                                                                : xcb_poll_for_event(own_)}) {
        eachListener([&event](const Listening& listening) { listening.listener(event.get()); });
    }
}

void XConnections::eachListener(const std::function<void(const Listening&)>& call) const
{
    // A listener may stop listening, its own or another's, while it is
    // called: each is looked up again when its turn comes, and called on a
    // copy of itself.
    std::vector<const void*> keys;
    for (const Listening& listening : listeners_)
        keys.push_back(listening.key);
    for (const void* key : keys) {
        const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                        [key](const Listening& listening) { return listening.key == key; });
        if (found != listeners_.end()) {
            const Listening listening = *found;
            call(listening);
        }
    }
}

} // namespace forms
