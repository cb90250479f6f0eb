#include "internal/widgets/BlackoutWindow.h"

#include "Form.h"
#include "internal/KeyRouter.h"
#include "internal/PostIfAlive.h"
#include "Screen.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/PointerEvents.h"
#include "internal/x11/ServerDisplay.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace forms {

BlackoutWindow::BlackoutWindow(Form& form, QScreen* screen)
    : form_(form)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(form.window()->windowTitle());
    winId();
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    // Where the X server can fill the window with black itself, the toolkit
    // paints nothing and keeps no screen-sized picture of the window.
    ServerDisplay* display = ServerDisplay::instance();
    if (display && display->formatOf(static_cast<std::uint32_t>(winId()))) {
        setUpdatesEnabled(false);
        display->setBackgroundPixel(static_cast<std::uint32_t>(winId()), ServerDisplay::pixelOf(0));
        display->flushSoon();
    }
}

void BlackoutWindow::setTopmost(bool topmost)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (windowHandle())
        windowHandle()->setFlags(flags);
    if (topmost)
        raise();
}

void BlackoutWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // Measured from the form's corner, as if the form reached over this screen too.
    const QPointF onForm = form_.window()->mapFromGlobal(event->globalPosition());
    QMouseEvent moved(QEvent::MouseMove, onForm, event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers());
    postMouseMove(form_, pointerArguments(moved));
}

void BlackoutWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    // Only a form with KeyPreview sees keys typed here: there is no control
    // on this screen to have the focus.
    const KeyRouter::Stroke stroke = KeyRouter::strokeOf(*event);
    postIfAlive(form_, [stroke](Form& form) { KeyRouter::preview(form, stroke); });
}

void BlackoutWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    form_.requestClose();
}

} // namespace forms
