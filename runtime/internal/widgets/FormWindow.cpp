#include "internal/widgets/FormWindow.h"

#include "Form.h"
#include "internal/widgets/PointerEvents.h"

#include "internal/x11/ServerDisplay.h"

#include <QCloseEvent>

namespace forms {

FormWindow::FormWindow(Form& form)
    : form_(form)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
}

bool FormWindow::setBackgroundOnServer(bool onServer)
{
    if (onServer == backgroundOnServer_)
        return true;
    if (onServer && !ServerDisplay::instance())
        return false;
    backgroundOnServer_ = onServer;
    // With updates off the toolkit paints nothing and so never makes the
    // window's backing store; the server paints the background on exposure.
    setUpdatesEnabled(!onServer);
    if (onServer)
        sendBackground();
    return true;
}

void FormWindow::sendBackground()
{
    ServerDisplay* display = ServerDisplay::instance();
    if (!display)
        return;
    const auto window = static_cast<std::uint32_t>(winId());
    display->setBackgroundPixel(window, ServerDisplay::pixelOf(palette().color(QPalette::Window).rgb()));
    display->repaint(window);
    display->flushSoon();
}

void FormWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && backgroundOnServer_)
        sendBackground();
}

void FormWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    postMouseMove(form_, pointerArguments(*event));
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The program decides when a form goes, outside the toolkit's own frames.
    event->ignore();
    form_.requestClose();
}

} // namespace forms
