#include "SeededRandom.h"

namespace {

constexpr quint64 kGoldenGamma = 0x9E3779B97F4A7C15ull;
constexpr quint64 kMixA = 0xBF58476D1CE4E5B9ull;
constexpr quint64 kMixB = 0x94D049BB133111EBull;
constexpr int kMantissaBits = 53;

} // namespace

SeededRandom::SeededRandom(quint64 seed) : state_(seed) {}

quint64 SeededRandom::next()
{
    state_ += kGoldenGamma;
    quint64 z = state_;
    z = (z ^ (z >> 30)) * kMixA;
    z = (z ^ (z >> 27)) * kMixB;
    return z ^ (z >> 31);
}

double SeededRandom::unit()
{
    return double(next() >> (64 - kMantissaBits)) / double(1ull << kMantissaBits);
}

double SeededRandom::range(double low, double high)
{
    return low + (high - low) * unit();
}

int SeededRandom::integer(int low, int high)
{
    return low + int(next() % quint64(high - low + 1));
}

bool SeededRandom::chance(double probability)
{
    return unit() < probability;
}
