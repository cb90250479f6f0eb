#pragma once

#include <optional>
#include <string>

namespace kazami {

// The options a person types in a terminal, as opposed to the switches the
// screen saver hosts pass. Each is a whole command line, as "/c" is, and is
// answered before any window system starts: the program prints or does what
// it asks and ends. A word beginning with "--" that neither these options nor
// the hosts' switches spell is a slip at a terminal, and is answered with the
// usage in one line. Any other command line goes on to the start-up procedure
// as it is.
class TerminalOptions {
public:
    enum class Option { None, Help, Version, AddToXScreenSaver, RemoveFromXScreenSaver, Unknown };

    // Which option the arguments (without the program's name) are.
    static Option recognise(int argc, const char* const* argv);

    // Answers the command line when it is one of the options and returns the
    // exit status; returns nothing for every other command line.
    static std::optional<int> answer(int argc, const char* const* argv);

    // What --help prints, for a program started under `programName`.
    static std::string usage(const std::string& programName);
    // The one line that answers a command line with an unknown word
    // `word` that begins with "--".
    static std::string unknownOption(const std::string& programName, const std::string& word);
    // What --version prints.
    static std::string version();
};

} // namespace kazami
