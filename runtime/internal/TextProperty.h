#pragma once

#include "internal/RunTimeOnly.h"

#include <string>

namespace forms {

// A window's title as the ICCCM has a window manager read it from WM_NAME:
// of type STRING, in ISO Latin-1, when every character is in Latin-1, else
// of type COMPOUND_TEXT. The compound text holds the Japanese characters in
// the sets of JIS X 0208 and JIS X 0201, as Xlib writes them, and any other
// character in a UTF-8 segment, which Xlib reads as well.
struct TextProperty {
    enum class Type { String, CompoundText };

    static TextProperty fromUtf8(const std::string& text);

    Type type = Type::String;
    std::string bytes;
};

} // namespace forms
