#pragma once

#include "Desktop.h"
#include "Snapshot.h"

#include <cstddef>
#include <string>

namespace kazami::e2e {

// Bounds that only keep a broken build from hanging the suite: for the
// show's pictures to come, and for the saver to end once it should.
constexpr int DrawTimeoutMs = 30000;
constexpr int ExitTimeoutMs = 10000;
// Where the pointer waits, over the show but outside the stage.
constexpr int PointerX = 100;
constexpr int PointerY = 100;

// A place on the screen, in pixels.
struct PixelPoint {
    int x = 0;
    int y = 0;
};

// Where the stage lies on an output: in its middle.
PixelRect stageOn(const PixelRect& output);
// Nothing is lit on the first output around the stage: no window, panel or
// banner of the desktop lies there, though the stage itself may be dark
// between two scenes of the show. The pointer's own box, at `pointerAt`, is
// not asked about.
bool darkAroundTheStage(const Desktop& desktop, const Snapshot& shot, PixelPoint pointerAt);
// The desktop is gone from the first output, black but for what the stage
// shows: the show is on the screen. The pointer's own box, at `pointerAt`,
// is not asked about: KWin draws the pointer over an X window until the
// pointer first moves.
bool showsTheSaver(const Desktop& desktop, const Snapshot& shot, PixelPoint pointerAt);
// Where the screen is lit, inside the stage and around it, for a failure's
// message.
std::string describeScreen(const Desktop& desktop, const Snapshot& shot);
// How many lines the file holds: the saver writes one to its change log for
// each control change of the show. None when it is not there yet.
size_t linesIn(const std::string& path);

} // namespace kazami::e2e
