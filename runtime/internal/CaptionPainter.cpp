#include "internal/CaptionPainter.h"

#include "Screen.h"
#include "internal/ColorConversion.h"
#include "internal/FontCatalog.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace forms {

std::vector<std::string> CaptionPainter::lines(const std::string& caption)
{
    std::vector<std::string> result(1);
    for (size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '\r') {
            if (i + 1 < caption.size() && caption[i + 1] == '\n')
                ++i;
            result.emplace_back();
        } else if (c == '\n') {
            result.emplace_back();
        } else {
            result.back().push_back(c);
        }
    }
    return result;
}

const QFont& CaptionPainter::fontFor(const Font& font)
{
    // The pixel size follows the screen's twips per pixel, which tests and
    // hosts may change.
    static Font last;
    static double lastTwips = 0;
    static QFont resolved;
    const double twips = Screen::TwipsPerPixelY();
    if (!(font == last) || twips != lastTwips) {
        last = font;
        lastTwips = twips;
        resolved = FontCatalog::toQFont(font);
    }
    return resolved;
}

QSize CaptionPainter::fittedSize(const LabelLook& look)
{
    const QFontMetrics metrics(fontFor(look.font));
    int widest = 0;
    const std::vector<std::string> all = lines(look.caption);
    for (const std::string& line : all)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    return QSize(widest, metrics.height() * static_cast<int>(all.size()));
}

void CaptionPainter::paint(QPainter& painter, const LabelLook& look, QSize size, const QPalette& system)
{
    const QFont font = fontFor(look.font);
    const QRect area(QPoint(0, 0), size);
    painter.fillRect(area, toQColor(look.backColor));
    painter.setPen(toQColor(look.foreColor, system));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // An auto-sized label is as wide as its longest line; a label of fixed
    // size wraps a line that is too wide at a word boundary (between any two
    // full-width characters) and clips what does not fit below it.
    const bool wrap = !look.autoSize;
    int flags = Qt::AlignTop | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    switch (look.alignment) {
    case Alignment::Left: flags |= Qt::AlignLeft; break;
    case Alignment::Right: flags |= Qt::AlignRight; break;
    case Alignment::Center: flags |= Qt::AlignHCenter; break;
    }
    int top = 0;
    for (const std::string& line : lines(look.caption)) {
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

} // namespace forms
