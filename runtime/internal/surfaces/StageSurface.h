#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/ChildState.h"

#include <QRect>

#include <cstdint>

namespace forms {

// A picture box whose images and labels the display server shows instead
// of the toolkit: the X server's windows, or the compositor's surfaces. The
// pictures are handed over once; a child that moves costs a request, and
// the program redraws nothing.
class StageSurface {
public:
    virtual ~StageSurface() = default;

    // The box's rectangle in the form, in logical pixels, and whether it shows.
    virtual void place(const QRect& rectInForm, bool shown) = 0;
    virtual void setBackColor(std::uint32_t rgb) = 0;
    // Brings the server's copy of a child up to date (place, visibility,
    // picture, caption). False when the child is one the stage cannot show,
    // or the server could not take its picture.
    virtual bool follow(const ChildState& child) = 0;
    virtual void forget(const void* key) = 0;

protected:
    StageSurface() = default;
};

} // namespace forms
