#include "internal/widgets/LabelWidget.h"

#include "internal/ColorConversion.h"
#include "Label.h"
#include "internal/widgets/PointerEvents.h"

#include <QPainter>

#include <algorithm>

namespace forms {

LabelWidget::LabelWidget(Label& label)
    : label_(label)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::paintEvent(QPaintEvent*)
{
    if (shownOnServer_)
        return;
    QPainter painter(this);
    paintLabel(painter, label_, size(), font(), palette());
}

void LabelWidget::paintLabel(QPainter& painter, const Label& label, QSize size, const QFont& font,
                             const QPalette& palette)
{
    const QRect area(QPoint(0, 0), size);
    painter.fillRect(area, toQColor(label.BackColor()));
    painter.setPen(toQColor(label.ForeColor(), palette));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // An auto-sized label is as wide as its longest line; a label of fixed
    // size wraps a line that is too wide at a word boundary (between any two
    // full-width characters) and clips what does not fit below it.
    const bool wrap = !label.AutoSize();
    int flags = Qt::AlignTop | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    switch (label.alignment()) {
    case Alignment::Left: flags |= Qt::AlignLeft; break;
    case Alignment::Right: flags |= Qt::AlignRight; break;
    case Alignment::Center: flags |= Qt::AlignHCenter; break;
    }
    int top = 0;
    for (const std::string& line : label.lines()) {
        const QString text = QString::fromStdString(line);
        int height = metrics.height();
        if (wrap && !text.isEmpty())
            height = std::max(height,
                              metrics.boundingRect(QRect(0, 0, size.width(), QWIDGETSIZE_MAX), flags, text).height());
        painter.drawText(QRect(0, top, size.width(), height), flags, text);
        top += height;
        if (top >= size.height())
            break;
    }
}

void LabelWidget::setShownOnServer(bool onServer)
{
    shownOnServer_ = onServer;
    update();
}

void LabelWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    postMouseMove(label_, pointerArguments(*event));
}

} // namespace forms
