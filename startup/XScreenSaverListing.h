#pragma once

#include <string>
#include <vector>

namespace kazami {

// Puts the show into the user's list of programs in ~/.xscreensaver and
// takes it out again, for --add-to-xscreensaver and
// --remove-from-xscreensaver. The entry names the program by the path it
// runs from, so that xscreensaver finds it wherever it was installed.
class XScreenSaverListing {
public:
    struct Places {
        // The user's settings file.
        std::string settings;
        // Where the system's app-defaults file may be, in order.
        std::vector<std::string> appDefaults;
        // The program as the entry runs it.
        std::string program;
        // The name that the lines to the user begin with, the program's as it
        // was run; empty for the hack's name.
        std::string commandName = {};
    };

    // The places for this process: the settings in the home folder, the
    // app-defaults where Linux distributions put them, and the program's own
    // path, under the name among the hacks where that name is beside it.
    static Places ofThisProcess();

    struct Outcome {
        int status = 0;
        // What the user is told on standard output, or on standard error when the status is not 0.
        std::string message;
    };

    static Outcome add(const Places& places);
    static Outcome remove(const Places& places);

    // Where the file as it was before a change is kept.
    static std::string backupOf(const std::string& settings);
};

} // namespace kazami
