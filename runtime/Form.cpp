#include "Form.h"

#include "Application.h"
#include "Screen.h"
#include "internal/ColorConversion.h"
#include "internal/DesktopCover.h"
#include "internal/FormLife.h"
#include "internal/FrameExtents.h"
#include "internal/PointerForwarding.h"
#include "internal/PostIfAlive.h"
#include "internal/WindowSystem.h"
#include "internal/widgets/FormWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace forms {

Form::Form(std::string name)
    : Control(nullptr, std::move(name), this)
    , cover_(std::make_unique<DesktopCover>(*this))
{
    visible_ = false;
    window_ = new FormWindow;
    window_->onPointerMove = forwardPointerMoves(*this);
    window_->onCloseRequested = [this] { requestClose(); };
    window_->setWindowTitle(QString::fromStdString(Name()));
    attach(window_);
    setBackColor(look_.backColor);
    applyWindowFlags();
    handle_ = FormLife::current().formCreated(this);
}

Form::~Form()
{
    cover_->uncover();
    if (FormLife* registry = FormLife::existing())
        registry->formDestroyed(this);
}

void Form::addControl(Control* control) { controls_.push_back(control); }

void Form::removeControl(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void Form::Show(int style)
{
    if (!loaded_) {
        learnFrame();
        loaded_ = true;
        FormLife::current().formLoaded(this);
        if (onLoad)
            onLoad();
        if (!loaded_)
            return;
    }
    if (style != Modal) {
        setVisible(true);
        return;
    }
    // The window that was active gets the keyboard back when the modal one
    // goes, also where no window manager would hand it back.
    QPointer<QWidget> previous = QApplication::activeWindow();
    window_->setWindowModality(Qt::ApplicationModal);
    setVisible(true);
    while (visible_ && loaded_)
        Application::current().doEvents();
    if (previous && previous->isVisible())
        previous->activateWindow();
}

void Form::Hide() { setVisible(false); }

void Form::requestClose()
{
    // QueryUnload may itself unload the form or end its life.
    postIfAlive(*this, [alive = lifeToken()](Form& form) {
        std::int16_t cancel = 0;
        if (form.onQueryUnload)
            form.onQueryUnload(cancel, FormControlMenu);
        if (cancel == 0 && !alive.expired())
            form.Unload();
    });
}

void Form::Unload()
{
    if (!loaded_)
        return;
    cover_->uncover();
    window_->hide();
    visible_ = false;
    loaded_ = false;
    FormLife::current().formUnloaded(this, release());
}

void Form::setVisible(bool visible)
{
    visible_ = visible;
    if (!visible) {
        cover_->uncover();
        window_->hide();
        report(Property::Visible, 0);
        return;
    }
    applyWindowFlags();
    applyGeometry();
    if (coversScreen()) {
        cover_->cover();
    } else {
        if (look_.windowState == WindowState::Maximized)
            window_->showMaximized();
        else
            window_->show();
        window_->raise();
        window_->activateWindow();
    }
    placeFocus();
    readFrame();
    announcePointer();
    report(Property::Visible, 1);
}

void Form::announcePointer()
{
    // A window that appears under the pointer is told where the pointer is,
    // with one MouseMove, before the pointer has moved: the forms' pointer
    // watches take that first report as their starting point. X11 itself
    // reports nothing until the pointer moves. On X11 the place is read
    // as the window appears, not when the report runs: a movement that the
    // window system delivers in between then differs from the report, so
    // it still counts as a movement instead of becoming the starting point.
    // Elsewhere the toolkit knows the pointer only once it has entered one
    // of our surfaces, so the place is read when the report runs.
    std::optional<QPoint> shownAt;
    if (WindowSystem::isX11())
        shownAt = QCursor::pos();
    postIfAlive(*this, [shownAt](Form& form) {
        if (!form.window_->isVisible())
            return;
        const QPoint global = shownAt.value_or(QCursor::pos());
        QWidget* target = QApplication::widgetAt(global);
        if (!target)
            return;
        QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(target, &move);
    });
}

bool Form::coversScreen() const
{
    return look_.windowState == WindowState::Maximized && look_.borderStyle == BorderStyle::None;
}

void Form::placeFocus()
{
    std::vector<Control*> focusable;
    for (Control* control : controls_) {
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

void Form::learnFrame()
{
    // Asked before Load, so that Width and Height are the whole window's
    // there and a form that centres itself centres its frame too. A form
    // without a frame, or one whose frame is known, has nothing to ask.
    if (look_.borderStyle == BorderStyle::None || cover_->hosted() || frameWidth_ != 0 || frameHeight_ != 0)
        return;
    const std::optional<QMargins> frame = FrameExtents::request(*window_);
    if (!frame)
        return;
    const double clientWidth = rect_.width;
    const double clientHeight = rect_.height;
    frameLeft_ = frame->left();
    frameTop_ = frame->top();
    frameWidth_ = (frame->left() + frame->right()) * Screen::TwipsPerPixelX();
    frameHeight_ = (frame->top() + frame->bottom()) * Screen::TwipsPerPixelY();
    rect_.width = clientWidth + frameWidth_;
    rect_.height = clientHeight + frameHeight_;
    applyGeometry();
}

void Form::readFrame()
{
    // The frame is known only once the window system has decorated the window.
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    frameWidth_ = (frame.width() - client.width()) * Screen::TwipsPerPixelX();
    frameHeight_ = (frame.height() - client.height()) * Screen::TwipsPerPixelY();
}

void Form::setBorderStyle(BorderStyle style)
{
    look_.borderStyle = style;
    showLook();
}

void Form::setWindowState(WindowState state)
{
    look_.windowState = state;
    showLook();
    if (state == WindowState::Maximized) {
        rect_.left = 0;
        rect_.top = 0;
        rect_.width = Screen::Width();
        rect_.height = Screen::Height();
    }
    applyGeometry();
}

void Form::applyWindowFlags()
{
    // A window inside a host keeps the flags the host's embedding gave it.
    if (cover_->hosted())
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
    if (cover_->isTopmost())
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

void Form::setTopmost(bool topmost) { cover_->setTopmost(topmost); }

bool Form::isTopmost() const { return cover_->isTopmost(); }

void Form::setBackColor(Color color)
{
    look_.backColor = color;
    showLook();
    report(Property::BackColor, color);
}

void Form::setCaption(const std::string& caption)
{
    look_.caption = caption;
    showLook();
    report(Property::Caption, 0, caption);
}

void Form::setIcon(const Picture& icon)
{
    look_.icon = icon;
    showLook();
}

void Form::showLook()
{
    window_->showLook(look_);
    applyWindowFlags();
}

void Form::setClientSize(double width, double height)
{
    rect_.width = width + frameWidth_;
    rect_.height = height + frameHeight_;
    applyGeometry();
}

void Form::applyGeometry()
{
    if (!window_)
        return;
    if (look_.windowState == WindowState::Maximized) {
        // A host places the window inside itself.
        if (cover_->hosted())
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
    QPoint corner(Screen::toPixelsX(rect_.left), Screen::toPixelsY(rect_.top));
    if (window_->frameGeometry().topLeft() == window_->geometry().topLeft())
        corner += QPoint(frameLeft_, frameTop_);
    window_->move(corner);
    const int clientWidth = Screen::toPixelsX(rect_.width - frameWidth_);
    const int clientHeight = Screen::toPixelsY(rect_.height - frameHeight_);
    if (look_.borderStyle == BorderStyle::FixedDialog || look_.borderStyle == BorderStyle::FixedSingle)
        window_->setFixedSize(clientWidth, clientHeight);
    else
        window_->resize(clientWidth, clientHeight);
}

} // namespace forms
