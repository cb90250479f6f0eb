#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdlib>
#include <memory>

namespace forms {

// xcb hands over its replies, errors and events in memory that the caller
// gives back with free().
struct XcbFree {
    void operator()(void* answer) const { std::free(answer); }
};

// Owns one reply, error or event that xcb handed over; empty where xcb
// handed over none.
template <typename Answer>
using XcbOwned = std::unique_ptr<Answer, XcbFree>;

} // namespace forms
