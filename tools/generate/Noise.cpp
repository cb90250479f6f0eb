/*
 * Turns integer lattice points into repeatable pseudo-random values and blends between them. `at`
 * eases between the four corners of a cell, and `fractal` adds up finer, weaker copies of it.
 */
#include "Noise.h"

#include <cmath>

namespace {

constexpr quint64 PrimeX = 0x9E3779B185EBCA87ull;
constexpr quint64 PrimeY = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 Avalanche = 0xFF51AFD7ED558CCDull;

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

} // namespace

Noise::Noise(quint64 seed)
    : seed_(seed)
{
}

double Noise::lattice(int x, int y) const
{
    quint64 h = seed_ ^ (quint64(qint64(x)) * PrimeX) ^ (quint64(qint64(y)) * PrimeY);
    h ^= h >> 33;
    h *= Avalanche;
    h ^= h >> 33;
    // The top 53 bits fit a double exactly, so the result is at least 0 and stays below 1.
    return double(h >> 11) / double(1ull << 53);
}

double Noise::at(double x, double y) const
{
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = int(fx);
    const int iy = int(fy);
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * tx;
    const double bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

double Noise::fractal(double x, double y, int octaves) const
{
    double sum = 0.0;
    double weight = 0.5;
    double total = 0.0;
    double scale = 1.0;
    for (int i = 0; i < octaves; ++i) {
        // Shifting each octave keeps the lattices of the octaves from lining up.
        sum += at(x * scale + i * 31.7, y * scale + i * 17.1) * weight;
        total += weight;
        weight *= 0.5;
        scale *= 2.0;
    }
    // Dividing by the weights used keeps the result within the range of `at`; `octaves` must be at
    // least 1, or this is 0 / 0.
    return sum / total;
}
