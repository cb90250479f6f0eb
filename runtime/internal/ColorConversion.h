#pragma once

#include "internal/RunTimeOnly.h"

#include "Color.h"

#include <QColor>
#include <QPalette>

namespace forms {

// Only the run time's drawing needs Qt's colours.
inline QColor toQColor(Color color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

inline QColor toQColor(Color color, const QPalette& system)
{
    return color == SystemWindowText ? system.color(QPalette::WindowText) : toQColor(color);
}

} // namespace forms
