#pragma once

#include <QtGlobal>

// Smooth value noise on a lattice, for textures, ridges and smoke edges.
class Noise {
public:
    explicit Noise(quint64 seed);

    // A smooth value in [0, 1] at (x, y), varying over about one unit.
    double at(double x, double y) const;
    // Several octaves of `at`, each twice as fine and half as strong.
    double fractal(double x, double y, int octaves) const;

private:
    double lattice(int x, int y) const;

    quint64 seed_;
};
