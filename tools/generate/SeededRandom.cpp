/*
 * Scrambles a counter that moves on by a fixed step; every other draw uses exactly one step, so
 * call order decides the results.
 */
#include "SeededRandom.h"

namespace {

constexpr quint64 GoldenGamma = 0x9E3779B97F4A7C15ull;
constexpr quint64 MixA = 0xBF58476D1CE4E5B9ull;
constexpr quint64 MixB = 0x94D049BB133111EBull;
constexpr int MantissaBits = 53;

} // namespace

SeededRandom::SeededRandom(quint64 seed)
    : state_(seed)
{
}

quint64 SeededRandom::next()
{
    state_ += GoldenGamma;
    quint64 z = state_;
    z = (z ^ (z >> 30)) * MixA;
    z = (z ^ (z >> 27)) * MixB;
    return z ^ (z >> 31);
}

// A double holds 53 bits exactly, so this never rounds up to 1.
double SeededRandom::unit() { return double(next() >> (64 - MantissaBits)) / double(1ull << MantissaBits); }

double SeededRandom::range(double low, double high) { return low + (high - low) * unit(); }

// Needs low <= high; integer(2, 5) adds a remainder of 0 to 3.
int SeededRandom::integer(int low, int high) { return low + int(next() % quint64(high - low + 1)); }

bool SeededRandom::chance(double probability) { return unit() < probability; }
