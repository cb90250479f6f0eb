/*
 * Polls a condition against the steady clock, asking before it looks at the time, so that even a
 * timeout of 0 asks once.
 */
#include "Polling.h"

#include <chrono>
#include <thread>

namespace kazami::e2e {

bool pollUntil(const std::function<bool()>& done, int timeoutMs, int intervalMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

} // namespace kazami::e2e
