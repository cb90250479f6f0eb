/*
 * Blacks out one screen with a frameless window that follows the screen's geometry, and passes
 * pointer moves, key presses and close requests to whichever callbacks are set, taking no action
 * of its own.
 */
#include "internal/widgets/BlackoutWindow.h"

#include "internal/widgets/KeyEvents.h"
#include "internal/widgets/WindowTitleWriter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace forms {

BlackoutWindow::BlackoutWindow(QScreen* screen, const QString& title, const XConnections* connections)
{
    WindowTitleWriter::follow(*this, connections);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    // Without tracking, Qt reports moves only while a button is held down.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(title);
    // Asking for the id forces the native window into being; before that windowHandle() is null
    // and the next line would dereference it.
    winId();
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    // A monitor that changes its mode or its place stays covered whole.
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect& area) { setGeometry(area); });
}

void BlackoutWindow::setTopmost(bool topmost)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    // Changed on the native window, since QWidget::setWindowFlags would hide a window that shows.
    if (windowHandle())
        windowHandle()->setFlags(flags);
    if (topmost)
        raise();
}

void BlackoutWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (onPointerMove)
        onPointerMove(*event);
}

void BlackoutWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (onKeyPress)
        onKeyPress(KeyPress{keyStroke(*event), {}});
}

void BlackoutWindow::closeEvent(QCloseEvent* event)
{
    // An ignored close leaves the window up, so the screen stays covered until the callback's
    // owner acts.
    event->ignore();
    if (onCloseRequested)
        onCloseRequested();
}

} // namespace forms
