#pragma once

#include "internal/RunTimeOnly.h"

#include "LabelLook.h"

#include <QSize>

#include <string>
#include <vector>

class QFont;
class QPainter;
class QPalette;

namespace forms {

// Lays out and paints a label's caption. Both ways of putting a label on
// the screen, the toolkit's widget and the X server's window, draw it here,
// so the two cannot differ.
class CaptionPainter {
public:
    // The caption's lines, split at carriage returns (a line feed that
    // follows a carriage return belongs to the same break).
    static std::vector<std::string> lines(const std::string& caption);
    // The size in pixels that an auto-sized label takes for its caption.
    static QSize fittedSize(const LabelLook& look);
    // The toolkit's font for a design font, looked up again only when the
    // font changes.
    static const QFont& fontFor(const Font& font);
    // Paints a label of the given size in logical pixels: its background,
    // then each line aligned as the look asks.
    static void paint(QPainter& painter, const LabelLook& look, QSize size, const QPalette& system);
};

} // namespace forms
