#pragma once

#include "internal/RunTimeOnly.h"

#include "PassKey.h"

namespace forms {

// Makes the key of the calls that wire the run time's own workings to its
// public classes (the loop's client, its observer, its program events, the
// window system's turn, the pointer count): every part of the run time may
// make one, the program none.
struct RunTimeKeys : RunTimeKey {
    static RunTimeKey key() { return RunTimeKeys(); }
};

} // namespace forms
