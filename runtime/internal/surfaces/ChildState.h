#pragma once

#include "internal/RunTimeOnly.h"

#include "ImageLook.h"
#include "LabelLook.h"

#include <QRect>

#include <variant>

namespace forms {

// What a container's drawing needs to know of one of its children: which
// child it is (only compared, never followed), where it is in the
// container in logical pixels, whether it shows, and its look. A child with
// no look here is one that only the toolkit can draw. The look is the
// child's own, lent for the call that the state is made for: a step of a
// moving image copies no picture (and counts no reference up and down).
struct ChildState {
    using Look = std::variant<std::monostate, const ImageLook*, const LabelLook*>;

    const void* key = nullptr;
    QRect rect;
    bool visible = false;
    Look look;
};

} // namespace forms
