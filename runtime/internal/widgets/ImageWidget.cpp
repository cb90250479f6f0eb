#include "internal/widgets/ImageWidget.h"

#include "Image.h"

#include <QPainter>

namespace forms {

ImageWidget::ImageWidget(Image& image)
    : image_(image)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ImageWidget::setShownOnServer(bool onServer)
{
    shownOnServer_ = onServer;
    setVisible(image_.Visible());
}

void ImageWidget::setVisible(bool visible) { QWidget::setVisible(visible && !shownOnServer_); }

void ImageWidget::paintEvent(QPaintEvent*)
{
    if (image_.picture().isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, image_.picture().pixmap());
}

} // namespace forms
