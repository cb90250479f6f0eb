/*
 * Keeps the wanted place and visibility apart from the widget's real ones, so that both can be
 * restored when the toolkit draws the image again.
 */
#include "internal/widgets/ImageWidget.h"

#include <QPainter>
#include <QPixmap>

namespace forms {

ImageWidget::ImageWidget()
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ImageWidget::showLook(const ImageLook& look)
{
    look_ = look;
    update();
}

void ImageWidget::place(const QRect& rect)
{
    place_ = rect;
    if (!shownOnServer_)
        setGeometry(rect);
}

void ImageWidget::setShownOnServer(bool onServer)
{
    shownOnServer_ = onServer;
    if (!onServer)
        setGeometry(place_);
    // Passing the remembered wish through again recomputes the real visibility under the new flag,
    // after the geometry is right.
    setVisible(wanted_);
}

void ImageWidget::setVisible(bool visible)
{
    wanted_ = visible;
    QWidget::setVisible(visible && !shownOnServer_);
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    if (look_.picture.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, look_.picture.pixmap());
}

} // namespace forms
