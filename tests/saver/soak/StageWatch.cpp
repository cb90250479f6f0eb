#include "StageWatch.h"

namespace kazami::soak {
namespace {

// The picture the display image holds at the end of each scene of a cycle
// (the title ends on the second frame of its subtitle).
const char* const SceneEndings[] = {
    "pictures/title2.bmp", "pictures/photo1.bmp", "pictures/photo2.bmp", "pictures/photo3.bmp",
    "pictures/photo4.bmp", "pictures/shot1.bmp",  "pictures/shot2.bmp",  "pictures/shot3.bmp",
    "pictures/shot4.bmp",  "pictures/shot5.bmp",  "pictures/poem.bmp",
};
constexpr int ScenesPerCycle = sizeof SceneEndings / sizeof SceneEndings[0];

// The window and the stage itself stay visible for the whole show.
const char* const Backdrop[] = {"Form1", "Fbase"};

constexpr std::size_t NotesKept = 10;

// The display image is the one control that every scene shows and hides last.
const char* const DisplayImage = "photo";

} // namespace

void StageWatch::changed(const forms::ControlChange& change)
{
    if (change.property == forms::Property::Picture && change.control == DisplayImage) {
        lastPicture_ = change.text;
        return;
    }
    if (change.property != forms::Property::Visible)
        return;
    for (const char* name : Backdrop) {
        if (change.control == name)
            return;
    }
    const bool shows = change.number != 0;
    if (shows && !inScene_)
        sceneStarted();
    auto [entry, added] = showing_.try_emplace(change.control, shows);
    if (!added)
        entry->second = shows;
    if (!shows && change.control == DisplayImage && inScene_)
        sceneEnded();
}

void StageWatch::sceneStarted()
{
    // Whatever shows first, the stage was empty just before it.
    if (showingCount() != 0)
        fault("scene " + std::to_string(scenes_ + 1) + " began on a stage that was not empty");
    inScene_ = true;
}

void StageWatch::sceneEnded()
{
    inScene_ = false;
    const int position = scenes_ % ScenesPerCycle;
    ++scenes_;
    if (lastPicture_ != SceneEndings[position])
        fault("scene " + std::to_string(scenes_) + " showed " + lastPicture_);
    if (showingCount() != 0)
        fault("scene " + std::to_string(scenes_) + " left something on the stage");
    if (position == ScenesPerCycle - 1) {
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

int StageWatch::showingCount() const
{
    int count = 0;
    for (const auto& [name, shows] : showing_)
        count += shows ? 1 : 0;
    return count;
}

} // namespace kazami::soak
