#pragma once

#include "Picture.h"

namespace forms {

// What an image control shows: its picture, at the picture's own size.
struct ImageLook {
    Picture picture;

    bool operator==(const ImageLook&) const = default;
};

} // namespace forms
