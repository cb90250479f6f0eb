/*
 * Picks a seed from the environment or the system's random source and prints it.
 */
#include "TestSeed.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace kazami::faults {

std::uint32_t testSeed(const char* testName)
{
    std::uint32_t seed = 0;
    // An empty value counts as unset. Base 0 accepts hexadecimal too: 0x10 gives 16.
    if (const char* given = std::getenv("KAZAMI_TEST_SEED"); given && *given)
        seed = static_cast<std::uint32_t>(std::strtoul(given, nullptr, 0));
    else
        seed = std::random_device{}();
    std::printf("%s: seed %u (run again with KAZAMI_TEST_SEED=%u)\n", testName, seed, seed);
    std::fflush(stdout);
    return seed;
}

} // namespace kazami::faults
