#pragma once

#include <string>

namespace kazami {

// The module's own file name, in lower case, as the second-copy guard names it.
extern const char* const ScrFileName;

// How the desktop knows the program: its module name, the description that
// lists it among the screen savers, and its icon.
struct Identity {
    static const char* const ModuleName;
    static const char* const IconResource;
    // "SCRNSAVE:" and then the name shown in the list of screen savers.
    static std::string ModuleDescription();
    // The name shown in that list: the description after its "SCRNSAVE:" mark.
    static std::string DisplayName();
};

} // namespace kazami
