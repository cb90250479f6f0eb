#pragma once

#include "internal/RunTimeOnly.h"

namespace forms {

// Thrown by End. It unwinds the program's own frames up to the run time's
// loop, which then ends the process; program code never catches it.
struct EndProgram {
    int status = 0;
};

} // namespace forms
