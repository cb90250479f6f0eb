#pragma once

#include "internal/RunTimeOnly.h"

#include "Font.h"

#include <QFont>

#include <string>

namespace forms {

// Maps the design faces to the families installed here and sizes fonts by
// the twips they were designed in, so that a 12-point face is 16 pixels at
// 15 twips to the pixel on any desktop.
class FontCatalog {
public:
    static QFont toQFont(const Font& font);
    // The installed family that stands for a design face.
    static std::string familyFor(const std::string& designFace);

    static constexpr double TwipsPerPoint = 20.0;
};

} // namespace forms
