#include "internal/widgets/BlackoutWindow.h"

#include "Application.h"
#include "Form.h"
#include "internal/KeyRouter.h"
#include "Screen.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/PointerEvents.h"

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
    const std::int16_t code = KeyRouter::keyCode(event->key());
    const std::int16_t typed = KeyRouter::keyAscii(*event);
    const std::int16_t shift = shiftState(event->modifiers());
    Form* form = &form_;
    auto alive = form_.lifeToken();
    Application::current().post([form, alive, code, typed, shift] {
        if (alive.expired() || !form->acceptsEvents() || !form->KeyPreview())
            return;
        std::int16_t keyCode = code;
        std::int16_t shiftArg = shift;
        std::int16_t ascii = typed;
        if (form->onKeyDown)
            form->onKeyDown(keyCode, shiftArg);
        if (ascii != 0 && form->onKeyPress)
            form->onKeyPress(ascii);
    });
}

void BlackoutWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    form_.requestClose();
}

} // namespace forms
