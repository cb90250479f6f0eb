#pragma once

#include "internal/RunTimeOnly.h"

#include "Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace forms {

// The size of a processor's cache line on the machines the program runs on.
constexpr std::size_t CacheLineBytes = 64;

// How early a wait on the steady clock is armed so that it ends at its
// deadline rather than one kernel wake-up later. It learns from the lateness
// of recent wake-ups, as the program runs: the lead is their median, so that
// as many ticks come a little early as a little late, and never more than
// MaxLead. The jitter is how much earlier than its median the earliest of
// those wake-ups came: a timer may fire that much before its deadline, and
// a wake-up earlier still waits again for the rest.
class alignas(CacheLineBytes) WakeUpLead {
public:
    // A thirtieth of the shortest tick of the show; a machine that wakes
    // later than that is one whose lateness no lead should hide.
    static constexpr Micros MaxLead = 1000;
    // Enough wake-ups to follow a change of the machine's load within a
    // second of show, few enough to keep in order by moving a few of them.
    static constexpr std::size_t Window = 32;
    // Fewer wake-ups than this teach nothing yet.
    static constexpr std::size_t FirstLesson = 8;

    // One wake-up `lateness` microseconds after the moment it was armed for.
    void learn(Micros lateness);

    Micros lead() const { return lead_; }
    Micros jitter() const { return jitter_; }

private:
    // A lateness as the window holds it: bounded by MaxLead, so two bytes
    // are room enough, and each window fills one cache line. The window is
    // read at every wake-up of the show, after a sleep that has left every
    // line of it cold; at eight bytes a lateness the two spanned eight lines.
    using Lateness = std::int16_t;
    static_assert(MaxLead <= INT16_MAX);
    static_assert(Window <= UINT8_MAX);

    // The recent wake-ups in the order they came, and the same in order of
    // lateness: each new one takes the place of the oldest in both, so that
    // no wake-up sorts the window again. Each starts a cache line of its own.
    alignas(CacheLineBytes) std::array<Lateness, Window> ordered_{};
    alignas(CacheLineBytes) std::array<Lateness, Window> recent_{};
    std::uint8_t count_ = 0;
    std::uint8_t next_ = 0;
    Micros lead_ = 0;
    Micros jitter_ = 0;
};

} // namespace forms
