#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kazami {

// The show's entry in xscreensaver's list of programs, in the text of the
// user's settings file (~/.xscreensaver) and of the system's app-defaults
// file. Both are resource files: a resource is a logical line, "key: value",
// that goes on over the next physical line wherever a line ends in a
// backslash; in the value of `programs`, "\n" ends one program's entry.
// Everything here works on the text as it is written, so that what it does
// not change stays byte for byte as it was.
class XScreenSaverSettings {
public:
    // A stretch of the text, by offsets.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // One program of the list: its text as xscreensaver reads it (escapes
    // undone, continuations joined, blanks around it gone) and where it is
    // written.
    struct Entry {
        std::string text;
        Span written;
        // The "\n" that ends it; the last entry may have none.
        std::optional<Span> separator;
    };

    enum class Source { UserFile, AppDefaults };

    // The value of the last `programs` resource (after its colon up to the
    // end of its logical line), or nothing when the text has none.
    static std::optional<Span> programs(const std::string& text, Source source);
    static std::vector<Entry> entries(const std::string& text, Span value);

    // An entry's command: without the mark of a disabled program, a visual
    // and a label.
    static std::string command(const std::string& entryText);
    // Whether the entry runs the show, under any path.
    static bool namesTheShow(const std::string& entryText);

    // The entry that runs `programPath` with `argument`, listed as `label`;
    // nothing when the path cannot be written into the file.
    static std::optional<std::string> entryFor(const std::string& label, const std::string& programPath,
                                               const std::string& argument);

    struct Change {
        std::string text;
        bool changed = false;
        // The show's place in the list, from 1 as xscreensaver-command
        // -select counts; 0 when it is not listed.
        int number = 0;
        // What went wrong; the text is then meaningless.
        std::string problem;
    };

    // The user's text (nothing when there is no file yet) with `entry` in its
    // list: left as it is when the very same entry is there, put in place of
    // an entry that runs the show from elsewhere, and added at the end
    // otherwise. Without a list of its own, the user's text gets the system's
    // whole list from the app-defaults text, with the show added.
    static Change withShow(const std::optional<std::string>& userText, const std::string& systemText,
                           const std::string& entry);
    // The user's text without any entry that runs the show. A selected
    // program after one of them stays selected.
    static Change withoutShow(const std::string& userText);

    // The first line of a settings file that the program writes from nothing.
    static constexpr const char* WrittenMark = "# xscreensaver's settings: ";
};

} // namespace kazami
