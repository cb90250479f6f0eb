/*
 * Follows the show one change at a time, reducing visibility changes to scene boundaries. The
 * changes must come in order, since each answer depends on what was shown before.
 */
#include "SceneSplitter.h"

#include <algorithm>

namespace kazami::testkit {

SceneSplitter::Boundary SceneSplitter::take(const forms::ControlChange& change)
{
    Boundary boundary;
    if (change.property == forms::Property::Picture && change.control == DisplayImage) {
        picture_ = change.text;
        return boundary;
    }
    if (change.property != forms::Property::Visible
        || std::find(Backdrop.begin(), Backdrop.end(), change.control) != Backdrop.end())
        return boundary;

    const bool shows = change.number != 0;
    showing_[change.control] = shows;
    const bool display = change.control == DisplayImage;
    if (shows && !inScene_) {
        inScene_ = true;
        ++opened_;
        boundary.opened = true;
    }
    // Not tied to opening: when the display image is the first control shown, both flags are set
    // by the same change.
    boundary.displayShown = display && shows;
    // Hiding the display image while no scene is open closes nothing, so a repeated hide cannot
    // end a scene twice.
    if (display && !shows && inScene_) {
        inScene_ = false;
        boundary.closed = true;
    }
    return boundary;
}

// Hidden controls keep their entry in the map with false, so its size would count too many.
int SceneSplitter::showingCount() const
{
    return static_cast<int>(
        std::count_if(showing_.begin(), showing_.end(), [](const auto& entry) { return entry.second; }));
}

} // namespace kazami::testkit
