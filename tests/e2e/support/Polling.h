#pragma once

#include <functional>

namespace kazami::e2e {

// How often pollUntil asks, unless it is told otherwise.
constexpr int PollIntervalMs = 20;

// Asks `done` every `intervalMs` until it holds or the time is up; true
// when it held. For waiting on other processes: the program's own timing is
// tested on the virtual clock.
bool pollUntil(const std::function<bool()>& done, int timeoutMs, int intervalMs = PollIntervalMs);

} // namespace kazami::e2e
