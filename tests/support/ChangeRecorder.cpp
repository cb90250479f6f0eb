/*
 * Stores each reported control change, passes it on to an optional callback, and picks out the
 * changes of one control's property on request.
 */
#include "ChangeRecorder.h"

namespace kazami::testkit {

void ChangeRecorder::changed(const forms::ControlChange& change)
{
    // Stored before the callback runs, so a callback that looks at the recorder finds this change
    // as the last one.
    changes_.push_back(change);
    if (onChange)
        onChange(change);
}

std::vector<forms::ControlChange> ChangeRecorder::of(const std::string& control, forms::Property property) const
{
    std::vector<forms::ControlChange> result;
    for (const forms::ControlChange& change : changes_) {
        if (change.control == control && change.property == property)
            result.push_back(change);
    }
    return result;
}

} // namespace kazami::testkit
