#pragma once

namespace kazami {

// The module's own file name, in lower case, as the second-copy guard names it.
extern const char* const ScrFileName;

// How the desktop knows the program: its module name and its icon. The
// module description ("SCRNSAVE:" and the name in the list of screen savers)
// travels in assets/module-description.txt, which the install step turns into
// the screen saver host's label.
struct Identity {
    static const char* const ModuleName;
    static const char* const IconResource;
    // The command line that asks for the about dialog instead of the saver.
    static const char* const ConfigureSwitch;
    // The name of the program among xscreensaver's hacks, of its config file
    // and of its command on the PATH.
    static const char* const HackName;
    // The name in the list of screen savers, after the description's mark.
    static const char* const DisplayName;
    static const char* const Version;
};

} // namespace kazami
