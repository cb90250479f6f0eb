#pragma once

#include <functional>

namespace kazami::e2e {

// Polls `done` until it holds or the time is up; true when it held.
bool pollUntil(const std::function<bool()>& done, int timeoutMs);

} // namespace kazami::e2e
