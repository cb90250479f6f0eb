/*
 * Paints a label line by line, reading its colours, alignment and text from the label at each
 * paint, and passes pointer moves to the label's handler as posted calls.
 */
#include "LabelWidget.h"

#include "../Application.h"
#include "../ColorConversion.h"
#include "../Label.h"
#include "PointerEvents.h"

#include <QPainter>

namespace forms {

LabelWidget::LabelWidget(Label& label)
    : label_(label)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(label_.BackColor()));
    painter.setPen(toQColor(label_.ForeColor(), palette()));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    switch (label_.alignment()) {
    case Alignment::Left: flags |= Qt::AlignLeft; break;
    case Alignment::Right: flags |= Qt::AlignRight; break;
    case Alignment::Center: flags |= Qt::AlignHCenter; break;
    }
    int top = 0;
    // An empty line still takes its row: at a height of 16, three lines start at 0, 16 and 32.
    for (const std::string& line : label_.lines()) {
        painter.drawText(QRect(0, top, width(), metrics.height()), flags, QString::fromStdString(line));
        top += metrics.height();
    }
}

void LabelWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const PointerArguments args = pointerArguments(*event);
    Label* label = &label_;
    auto alive = label_.lifeToken();
    // The label may be gone when this runs, so the token is tested first.
    Application::current().post([label, alive, args] {
        if (!alive.expired() && label->acceptsEvents() && label->onMouseMove)
            label->onMouseMove(args.button, args.shift, args.x, args.y);
    });
}

} // namespace forms
