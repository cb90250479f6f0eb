#pragma once

#include <string>

namespace forms {

// A font as the forms name it: the design face, its size in points and its
// emphasis. The run time maps the face to an installed family.
struct Font {
    std::string name;
    double size = 12.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Font&) const = default;
};

} // namespace forms
