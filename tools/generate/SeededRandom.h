#pragma once

#include <QtGlobal>

// A small, fully specified random sequence (splitmix64), so that every run
// of the generator paints the same pictures on every machine.
class SeededRandom {
public:
    explicit SeededRandom(quint64 seed);

    quint64 next();
    // A number in [0, 1).
    double unit();
    // A number in [low, high).
    double range(double low, double high);
    // A whole number in [low, high].
    int integer(int low, int high);
    // True with the given probability.
    bool chance(double probability);

private:
    quint64 state_;
};
