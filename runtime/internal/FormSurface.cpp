#include "internal/FormSurface.h"

#include "Control.h"
#include "Screen.h"
#include "internal/DesktopCover.h"
#include "internal/DisplayWatch.h"
#include "internal/FrameExtents.h"
#include "internal/HostWindow.h"
#include "internal/PostIfAlive.h"
#include "internal/WindowSystem.h"
#include "internal/wayland/WaylandCover.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/PointerEvents.h"
#include "internal/x11/WindowEndWatch.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace forms {
namespace {

// The pace of the form's pictures while the toolkit draws any of it, as in
// a host's window.
constexpr int FrameIntervalMs = 40;

} // namespace

struct FormSurface::Modal {
    QPointer<QWidget> previous;
};

FormSurface::FormSurface(ControlOwner& owner, const std::string& name)
    : links_(DisplayLinks::forForms())
    , window_(new FormWindow(links_.x11))
    , cover_(std::make_unique<DesktopCover>(*window_, owner, links_))
{
    window_->onPointerMove = [this](const PointerArguments& args) {
        if (onPointerMove)
            onPointerMove(args);
    };
    window_->onCloseRequested = [this] {
        if (onCloseRequested)
            onCloseRequested();
    };
    cover_->onPointerMove = window_->onPointerMove;
    window_->onKeyPress = [this](const KeyPress& press) { return onKeyPress && onKeyPress(press); };
    cover_->onKeyPress = window_->onKeyPress;
    cover_->onCloseRequested = window_->onCloseRequested;
    cover_->onPrimaryScreenChanged = [this](bool resized) {
        applyPlacement();
        if (resized && onResized)
            onResized();
    };
    window_->setWindowTitle(QString::fromStdString(name));
    window_->showLook(look_);
    applyFlags();
}

// The form's control takes the window with it; the covers go first.
FormSurface::~FormSurface()
{
    wayland_.reset();
    cover_.reset();
}

QWidget* FormSurface::widget() const { return window_; }

bool FormSurface::coversScreen() const
{
    return look_.windowState == WindowState::Maximized && look_.borderStyle == BorderStyle::None;
}

bool FormSurface::hosted() const
{
    // The full-screen form belongs to the host from its Load on, before it is
    // shown there: its stacking is the host's business, never ours.
    return links_.host && (links_.host->embeds(window_) || coversScreen());
}

void FormSurface::showLook(const FormLook& look)
{
    const bool placed = look.windowState != look_.windowState;
    const bool topmost = look.topmost != look_.topmost;
    look_ = look;
    window_->showLook(look_);
    // Until the window system has a window for it, the widget only keeps
    // the flags, and the window is made with them; a window on the screen
    // takes a change in place.
    applyFlags();
    if (topmost)
        cover_->setTopmost(look_.topmost, hosted(), coversScreen());
    if (placed)
        applyPlacement();
}

void FormSurface::applyFlags()
{
    // A window inside a host keeps the flags the host's embedding gave it.
    if (hosted())
        return;
    Qt::WindowFlags flags = Qt::Window;
    switch (look_.borderStyle) {
    case BorderStyle::None: flags |= Qt::FramelessWindowHint; break;
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case BorderStyle::Sizable: break;
    }
    if (look_.topmost)
        flags |= Qt::WindowStaysOnTopHint;
    // Compared with what was last applied: once the window handle carries
    // the flags, the widget's own copy of them is out of date.
    const int wanted = static_cast<int>(flags);
    if (wanted == appliedFlags_)
        return;
    appliedFlags_ = wanted;
    if (window_->isVisible() && window_->windowHandle()) {
        // Changing the flags of a widget that is on the screen would unmap and
        // remap it; the window handle updates the window manager's state in place.
        window_->windowHandle()->setFlags(flags);
        return;
    }
    window_->setWindowFlags(flags);
}

void FormSurface::place(const FramePlacement& placement)
{
    placement_ = placement;
    applyPlacement();
}

void FormSurface::applyPlacement()
{
    if (look_.windowState == WindowState::Maximized) {
        // A host places the window inside itself.
        if (hosted())
            return;
        const Screen::Metrics m = Screen::metrics();
        QRect area(0, 0, m.widthPixels, m.heightPixels);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            area.moveTopLeft(screen->geometry().topLeft());
            if (area.isEmpty())
                area = screen->geometry();
        }
        window_->setGeometry(area);
        return;
    }
    // Left and Top place the frame. Until the window manager has framed the
    // window, the toolkit counts no frame and places the client area there,
    // so a frame learned beforehand is stepped over here.
    QPoint corner(placement_.left, placement_.top);
    if (window_->frameGeometry().topLeft() == window_->geometry().topLeft())
        corner += QPoint(learnt_.left, learnt_.top);
    window_->move(corner);
    if (look_.borderStyle == BorderStyle::FixedDialog || look_.borderStyle == BorderStyle::FixedSingle)
        window_->setFixedSize(placement_.clientWidth, placement_.clientHeight);
    else
        window_->resize(placement_.clientWidth, placement_.clientHeight);
}

void FormSurface::learnFrame()
{
    // Asked before Load, so that Width and Height are the whole window's
    // there and a form that centres itself centres its frame too. A form
    // without a frame has nothing to ask.
    if (look_.borderStyle == BorderStyle::None || hosted())
        return;
    const std::optional<QMargins> frame = FrameExtents::request(*window_, links_.x11);
    if (!frame)
        return;
    learnt_ = FrameMargins{frame->left(), frame->top(), frame->right(), frame->bottom()};
    if (onFrameKnown)
        onFrameKnown(learnt_);
}

void FormSurface::show(const std::vector<Control*>& focusOrder)
{
    applyFlags();
    applyPlacement();
    if (coversScreen() && !hosted() && coverOnWayland()) {
        placeFocus(focusOrder);
        return;
    }
    if (coversScreen()) {
        cover_->cover(look_.topmost);
    } else {
        if (look_.windowState == WindowState::Maximized)
            window_->showMaximized();
        else
            window_->show();
        window_->raise();
        window_->activateWindow();
    }
    placeFocus(focusOrder);
    readFrame();
    announcePointer();
    watchWindowEnd();
    // Making the window put copies of its icon, at every size the window
    // system takes, into Qt's pixmap cache (QPixmapCache). The window system
    // holds the icon now and nothing asks for those copies again: they go at
    // once, with their memory, instead of at the cache's clean-up.
    QPixmapCache::clear();
}

void FormSurface::watchWindowEnd()
{
    // Inside a host's window the host's own watch hears of its end.
    if (!WindowSystem::isX11() || links_.host || !links_.x11)
        return;
    const auto id = static_cast<std::uint32_t>(window_->internalWinId());
    if (id == 0 || (endWatch_ && endWatch_->window() == id))
        return;
    endWatch_ = std::make_unique<WindowEndWatch>(*links_.x11, id, [this, id, window = QPointer<FormWindow>(window_)] {
        // The toolkit makes a form a new window at times (new flags while it
        // is hidden) and destroys the old one itself; only the loss of the
        // window the form has now counts.
        if (window && window->internalWinId() == id && onCloseRequested)
            onCloseRequested();
    });
}

void FormSurface::hide()
{
    if (frames_)
        frames_->stop();
    wayland_.reset();
    cover_->uncover();
    window_->hide();
}

void FormSurface::beginModal()
{
    modal_ = std::make_unique<Modal>(Modal{QApplication::activeWindow()});
    window_->setWindowModality(Qt::ApplicationModal);
}

void FormSurface::endModal()
{
    if (modal_ && modal_->previous && modal_->previous->isVisible())
        modal_->previous->activateWindow();
    modal_.reset();
}

void FormSurface::placeFocus(const std::vector<Control*>& focusOrder)
{
    std::vector<Control*> focusable;
    for (Control* control : focusOrder) {
        QWidget* widget = control->nativeWidget();
        if (widget && widget->focusPolicy() != Qt::NoFocus && control->Visible())
            focusable.push_back(control);
    }
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (size_t i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(focusable[i - 1]->nativeWidget(), focusable[i]->nativeWidget());
    if (!focusable.empty())
        focusable.front()->nativeWidget()->setFocus(Qt::TabFocusReason);
}

void FormSurface::readFrame()
{
    // The frame is known only once the window system has decorated the window.
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    if (onFrameKnown)
        onFrameKnown(FrameMargins{client.left() - frame.left(), client.top() - frame.top(),
                                  frame.right() - client.right(), frame.bottom() - client.bottom()});
}

void FormSurface::announcePointer()
{
    // A window that appears under the pointer is told where the pointer is,
    // with one MouseMove, before the pointer has moved: the forms' pointer
    // watches take that first report as their starting point. X11 itself
    // reports nothing until the pointer moves. On X11 the place is read
    // as the window appears, not when the report runs: a movement that the
    // window system delivers in between then differs from the report, so
    // it still counts as a movement instead of becoming the starting point.
    // Elsewhere the toolkit knows the pointer only once it has entered one
    // of our surfaces, so the place is read when the report runs, and only
    // once it has entered the form's: before that the place reads as the
    // screen's corner, which would become the starting point, and the
    // pointer's first real report would end a show it never moved in.
    std::optional<QPoint> shownAt;
    if (WindowSystem::isX11())
        shownAt = QCursor::pos();
    ProgramEvents::post([window = QPointer<FormWindow>(window_), shownAt] {
        if (!window || !window->isVisible() || (!shownAt && !window->underMouse()))
            return;
        const QPoint global = shownAt.value_or(QCursor::pos());
        QWidget* target = QApplication::widgetAt(global);
        // With no monitor active the toolkit finds no screen, and so no
        // window, at any place; the form's own window still lies there.
        if (!target && window->geometry().contains(global)) {
            QWidget* child = window->childAt(window->mapFromGlobal(global));
            target = child ? child : window.data();
        }
        if (!target)
            return;
        QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(target, &move);
    });
}

} // namespace forms

namespace forms {

bool FormSurface::coverOnWayland()
{
    WaylandConnection* connection = WaylandConnection::current();
    if (!connection)
        return false;
    if (!wayland_) {
        wayland_ = WaylandCover::open(*connection, window_->windowTitle().toStdString());
        if (!wayland_) {
            if (links_.watch && connection->broken())
                links_.watch->lost();
            return false;
        }
    }
    wayland_->setForm(window_);
    wayland_->onPointer = [this](const QPointF& position, bool onForm) { deliverPointer(position, onForm); };
    wayland_->onKey = [this](const WaylandConnection::KeyReport& key) {
        deliverKey(key.qtKey, static_cast<int>(key.modifiers), key.text, key.pressed);
    };
    wayland_->onCloseRequested = [this] {
        if (onCloseRequested)
            onCloseRequested();
    };
    wayland_->onResized = [this](QSize size) { followWaylandSize(size); };
    // The toolkit runs off the display: the window is where the controls
    // are found for the pointer and the keys, and what a picture of the
    // form is taken from. Its boxes find the cover when they appear.
    window_->show();
    window_->activateWindow();
    const Screen::Metrics m = Screen::metrics();
    if (wayland_->size() != QSize(m.widthPixels, m.heightPixels))
        followWaylandSize(wayland_->size());
    if (!window_->shownOnServer()) {
        if (!frames_) {
            frames_ = std::make_unique<QTimer>();
            QObject::connect(frames_.get(), &QTimer::timeout, [this] { showFrame(); });
        }
        // The loop serves every QTimer on time, so the frames keep their pace.
        frames_->start(FrameIntervalMs);
        showFrame();
    }
    QPixmapCache::clear();
    return true;
}

void FormSurface::followWaylandSize(QSize size)
{
    Screen::Metrics m = Screen::metrics();
    m.widthPixels = size.width();
    m.heightPixels = size.height();
    Screen::setMetrics(m);
    applyPlacement();
    if (onResized)
        onResized();
}

void FormSurface::showFrame()
{
    if (!wayland_ || window_->shownOnServer()) {
        if (frames_)
            frames_->stop();
        return;
    }
    QImage picture(window_->size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    window_->render(&picture);
    wayland_->showPicture(picture);
}

void FormSurface::deliverPointer(const QPointF& position, bool onForm)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (!onForm) {
        // On the black of another output, as on a black window over another screen.
        const QMouseEvent move(QEvent::MouseMove, position, position, Qt::NoButton, Qt::NoButton, modifiers);
        if (onPointerMove)
            onPointerMove(pointerArguments(move));
        return;
    }
    // The control under the pointer gets it, as the toolkit would find it:
    // an image lets it through to its box.
    QWidget* target = window_->childAt(position.toPoint());
    if (!target)
        target = window_;
    QMouseEvent move(QEvent::MouseMove, target->mapFrom(window_, position), window_->mapToGlobal(position),
                     Qt::NoButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(target, &move);
}

void FormSurface::deliverKey(int qtKey, int modifiers, const QString& text, bool pressed)
{
    QWidget* target = window_->focusWidget();
    if (!target)
        target = window_;
    QKeyEvent key(pressed ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::KeyboardModifiers(modifiers), text);
    QCoreApplication::sendEvent(target, &key);
}

} // namespace forms
