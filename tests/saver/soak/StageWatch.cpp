/*
 * Hands every control change to the splitter and judges only at the scene boundaries it reports:
 * emptiness at both ends, then picture order and the cycle count at the close.
 */
#include "StageWatch.h"

namespace kazami::soak {
namespace {

constexpr std::size_t NotesKept = 10;

} // namespace

void StageWatch::changed(const forms::ControlChange& change)
{
    const testkit::SceneSplitter::Boundary boundary = splitter_.take(change);
    // Whatever shows first, the stage was empty just before it.
    if (boundary.opened && splitter_.showingCount() != 1)
        fault("scene " + std::to_string(scenes_ + 1) + " began on a stage that was not empty");
    if (!boundary.closed)
        return;
    ++scenes_;
    if (splitter_.picture() != splitter_.current().picture)
        fault("scene " + std::to_string(scenes_) + " showed " + splitter_.picture());
    if (splitter_.showingCount() != 0)
        fault("scene " + std::to_string(scenes_) + " left something on the stage");
    if (splitter_.atCycleEnd()) {
        ++cycles_;
        if (onCycle)
            onCycle(cycles_);
    }
}

void StageWatch::fault(std::string what)
{
    ++faults_;
    if (notes_.size() < NotesKept)
        notes_.push_back(std::move(what));
}

} // namespace kazami::soak
