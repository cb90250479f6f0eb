#pragma once

#include "Clock.h"

#include <string>

namespace forms {

enum class Property { Picture, Left, Top, Width, Height, Visible, Caption, ForeColor, BackColor };

const char* PropertyName(Property property);

// One change of what a control shows, stamped with the run time's clock.
// Numbers are twips, colours, or 0/1 for Visible; texts are captions or the
// name of the picture that was assigned.
struct ControlChange {
    Micros time = 0;
    std::string control;
    Property property = Property::Visible;
    double number = 0;
    std::string text;
};

// Receives every change of a control's visible state, in order. Nothing is
// recorded unless an observer is attached.
class ControlObserver {
public:
    virtual ~ControlObserver() = default;
    virtual void changed(const ControlChange& change) = 0;
    // The program is about to wait for its next event or tick: work that an
    // observer can put off (writing its record out, say) costs the program's
    // steps nothing when it is done here.
    virtual void aboutToWait() {}
};

} // namespace forms
