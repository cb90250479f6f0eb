#include "internal/widgets/FormWindow.h"

#include "internal/ColorConversion.h"
#include "internal/widgets/KeyEvents.h"
#include "internal/widgets/WindowTitleWriter.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>

namespace forms {

FormWindow::FormWindow(const XConnections* connections)
{
    WindowTitleWriter::follow(*this, connections);
    setMouseTracking(true);
    setAutoFillBackground(true);
}

void FormWindow::showLook(const FormLook& look)
{
    // A form without a caption keeps the title it was made with.
    if (look.caption != look_.caption)
        setWindowTitle(QString::fromStdString(look.caption));
    if (look.backColor != look_.backColor || !lookShown_) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, toQColor(look.backColor));
        setPalette(colours);
    }
    if (!(look.icon == look_.icon) && !look.icon.isEmpty())
        setWindowIcon(QIcon(look.icon.pixmap()));
    look_ = look;
    lookShown_ = true;
}

void FormWindow::setShownOnServer(bool onServer)
{
    if (onServer == shownOnServer_)
        return;
    shownOnServer_ = onServer;
    // With updates off the toolkit paints nothing and so never makes the
    // window's backing store; the server paints the background on exposure.
    setUpdatesEnabled(!onServer);
}

void FormWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && shownOnServer_ && onServerBackgroundChanged)
        onServerBackgroundChanged();
}

void FormWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (onPointerMove)
        onPointerMove(pointerArguments(*event));
}

bool FormWindow::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::event(event);
    auto& key = static_cast<QKeyEvent&>(*event);
    return reportKeyPress(key, onKeyPress, KeyPress{keyStroke(key), {}}, [&] { QWidget::event(event); });
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The program decides when a form goes, outside the toolkit's own frames.
    event->ignore();
    if (onCloseRequested)
        onCloseRequested();
}

} // namespace forms
