#pragma once

#include "Snapshot.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kazami::e2e {

// Where the show's stage lies on the private X server's default screen
// (1024 x 768): in its middle, 640 x 480.
constexpr PixelRect StageOnDefaultScreen{192, 144, 640, 480};

// The top-level windows of the process `pid` that are on the screen of the
// X display and named `caption` (the toolkit may add " — " and the
// program's name to it), as a user finds them with xdotool. Waits up to
// `timeoutSeconds` for the first; empty when none came.
std::vector<std::uint32_t> visibleWindowsOf(const std::string& display, pid_t pid, const std::string& caption,
                                            int timeoutSeconds);

} // namespace kazami::e2e
