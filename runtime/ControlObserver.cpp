/*
 * Maps a Property value to a constant string that the caller must not free.
 */
#include "ControlObserver.h"

namespace forms {

const char* PropertyName(Property property)
{
    switch (property) {
    case Property::Picture: return "Picture";
    case Property::Left: return "Left";
    case Property::Top: return "Top";
    case Property::Width: return "Width";
    case Property::Height: return "Height";
    case Property::Visible: return "Visible";
    case Property::Caption: return "Caption";
    case Property::ForeColor: return "ForeColor";
    case Property::BackColor: return "BackColor";
    }
    // Reached only by a value outside the enumeration; a new enumerator also ends here until it
    // gets its own case.
    return "?";
}

} // namespace forms
