#pragma once

#include <cstdint>

namespace kazami::faults {

// The seed of a test's random choices: KAZAMI_TEST_SEED when set, so that a
// failure can be run again exactly, otherwise a fresh one. It is printed.
std::uint32_t testSeed(const char* testName);

} // namespace kazami::faults
