/*
 * Sorts command lines typed at a terminal from those for the saver, and answers the former with
 * text, a status or a change to xscreensaver's list. The entry point is answer(), which acts on
 * the verdict of recognise(); that looks for a mistyped long word first and then for a spelling
 * that is the whole command line. The tables of spellings and host switches drive the recognition,
 * while separate tables feed the help text, so a new option needs a row in both kinds. Nothing is
 * kept between calls.
 */
#include "startup/TerminalOptions.h"

#include "startup/Identity.h"
#include "startup/XScreenSaverListing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kazami {
namespace {

constexpr int SuccessStatus = 0;
// As for a host's window that cannot be used: the command line is wrong.
constexpr int UnknownOptionStatus = 2;
// The width that the usage keeps to.
constexpr std::size_t TerminalColumns = 79;
// "--remove-from-xscreensaver" is 26 characters and two of indent make 28, so column 30 still
// leaves two spaces before its meaning.
constexpr std::size_t SwitchMeaningColumn = 30;
constexpr std::size_t StatusMeaningColumn = 5;

struct Spelling {
    const char* text;
    TerminalOptions::Option option;
};

// Every spelling of each option. Only the whole command line counts.
constexpr Spelling Spellings[] = {
    {"--help", TerminalOptions::Option::Help},
    {"-h", TerminalOptions::Option::Help},
    {"--version", TerminalOptions::Option::Version},
    {"--add-to-xscreensaver", TerminalOptions::Option::AddToXScreenSaver},
    {"--remove-from-xscreensaver", TerminalOptions::Option::RemoveFromXScreenSaver},
};

// What begins a long option, and the hosts' own long switches, which the
// run time reads (the first takes the window id as the next word or after
// "="). Every other word so begun is a typing slip.
constexpr const char* LongOptionMark = "--";
// Named apart because it is matched both as a word of its own and, with "=" added, as a prefix.
constexpr const char* HostWindowIdSwitch = "--window-id";
// The switches whose value is the following word, which unknownLongWord() therefore steps over.
constexpr const char* HostWindowIdSwitches[] = {"-window-id", HostWindowIdSwitch};
constexpr const char* HostLongSwitches[] = {"--root", HostWindowIdSwitch};

struct UsageRow {
    const char* switches;
    const char* meaning;
};

// The switches, the hosts' options first, as --help lists them.
constexpr UsageRow Switches[] = {
    {"/s, or anything else", "play the show full screen; a key or a pointer movement ends it"},
    {"/c", "open the dialog about the program (exactly \"/c\", nothing else)"},
    {"-root, --root", "draw the show into the window in XSCREENSAVER_WINDOW, else into the root window"},
    {"-window-id ID, --window-id ID, --window-id=ID",
     "draw the show into the X window ID (decimal, or hexadecimal with 0x)"},
    {"--add-to-xscreensaver", "put the show in the list of programs in ~/.xscreensaver, keeping a backup"},
    {"--remove-from-xscreensaver", "take the show out of that list again"},
    {"--help, -h", "print this text"},
    {"--version", "print the name and the version"},
};

// These rows repeat in words the statuses returned here and by XScreenSaverListing; a changed
// constant needs its row changed too.
constexpr UsageRow ExitStatuses[] = {
    {"0", "the show or the dialog ended as it should, or an option above was answered"},
    {"1", "the display could not be opened or went away, or ~/.xscreensaver could not be changed"},
    {"2",
     "the host's window (-window-id, -root, XSCREENSAVER_WINDOW) could not be used, or an option "
     "beginning with -- is not one of those above"},
    {"TERM, INT, HUP", "not a status: the program cleans up and dies of the signal it was sent"},
};

// "/usr/bin/kazami" gives "kazami"; a path without a slash comes back whole.
std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test. A
// bare "--" passes it too.
bool beginsLongOption(const std::string& word) { return word.rfind(LongOptionMark, 0) == 0; }

bool isKnownLongWord(const std::string& word)
{
    for (const Spelling& spelling : Spellings) {
        if (word == spelling.text)
            return true;
    }
    for (const char* hostSwitch : HostLongSwitches) {
        if (word == hostSwitch)
            return true;
    }
    // The "=" is part of the prefix: "--window-id=0x1a" is known, while "--window-ids" is not.
    return word.rfind(std::string(HostWindowIdSwitch) + "=", 0) == 0;
}

// The first word that begins with "--" and is no option or switch of the
// program's; the window id after -window-id is that switch's, whatever it
// looks like.
const char* unknownLongWord(int argc, const char* const* argv)
{
    // Starts at 1 to pass over the program's name; with argc 0 or 1 the loop does not run.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (std::find(std::begin(HostWindowIdSwitches), std::end(HostWindowIdSwitches), word)
            != std::end(HostWindowIdSwitches)) {
            // Together with the loop's own step this skips the id. When the switch is the last
            // word, i merely passes argc and the loop ends, so a missing id is not reported here.
            ++i;
            continue;
        }
        if (beginsLongOption(word) && !isKnownLongWord(word))
            return argv[i];
    }
    return nullptr;
}

std::string commandName(const std::string& programName)
{
    // An empty name, as answer() passes when argc is 0, falls back to the fixed one.
    return programName.empty() ? Identity::HackName : baseName(programName);
}

// The rows as two columns, the meanings starting at `meaningColumn`.
std::string rows(const UsageRow* begin, const UsageRow* end, std::size_t meaningColumn)
{
    constexpr std::size_t Indent = 2;
    std::string text;
    for (const UsageRow* row = begin; row != end; ++row) {
        // The 1 demands at least one space between the columns. At column 5, "  0" fits with 3 +
        // 1, but "  TERM, INT, HUP" has 16 characters and gets its own line.
        std::string line = std::string(Indent, ' ') + row->switches;
        // A switch too long for its column gets the meaning on a line of its own.
        if (line.size() + 1 > meaningColumn) {
            text += line + "\n";
            line.clear();
        }
        line.resize(meaningColumn, ' ');
        // The meaning is broken between words to fit a terminal.
        std::size_t start = 0;
        const std::string meaning = row->meaning;
        // The switches are written out together with the first piece of the meaning, so every row
        // needs a meaning that is not empty.
        while (start < meaning.size()) {
            std::size_t stop = meaning.size();
            if (meaningColumn + stop - start > TerminalColumns) {
                // At column 30 there is room for 49 characters. The 62 of the "/s" meaning are cut
                // at the last space up to index 49, which is index 45, so "movement ends it" goes
                // to the next line.
                stop = meaning.rfind(' ', start + TerminalColumns - meaningColumn);
                // Without a space to break at, the rest goes out on one line, however wide; this
                // also keeps the loop moving forward.
                if (stop == std::string::npos || stop <= start)
                    stop = meaning.size();
            }
            text += line + meaning.substr(start, stop - start) + "\n";
            line = std::string(meaningColumn, ' ');
            // Steps over the space at the break, so the next line does not begin with it.
            start = stop + 1;
        }
    }
    return text;
}

} // namespace

TerminalOptions::Option TerminalOptions::recognise(int argc, const char* const* argv)
{
    // This comes before the count of words, so "--help --bogus" is Unknown, whereas "--help
    // --version" holds two known words and falls through to None.
    if (unknownLongWord(argc, argv))
        return Option::Unknown;
    if (argc != 2)
        return Option::None;
    for (const Spelling& spelling : Spellings) {
        if (std::strcmp(argv[1], spelling.text) == 0)
            return spelling.option;
    }
    return Option::None;
}

std::string TerminalOptions::usage(const std::string& programName)
{
    const std::string name = commandName(programName);
    return "Usage: " + name + " [/s | /c | -root | -window-id ID]\n" + "       " + name
        + " --add-to-xscreensaver | --remove-from-xscreensaver\n" + "       " + name + " --help | --version\n\n"
        + "A memorial screen saver: a show of a district ruined by an earthquake on a\n"
          "640 x 480 stage in the middle of a black screen. Screen saver hosts start it\n"
          "with the first four switches; the others are answered in the terminal.\n\n"
        + rows(std::begin(Switches), std::end(Switches), SwitchMeaningColumn) + "\nExit status:\n"
        + rows(std::begin(ExitStatuses), std::end(ExitStatuses), StatusMeaningColumn) + "\nThe manual: man "
        + Identity::HackName + "\n";
}

std::string TerminalOptions::unknownOption(const std::string& programName, const std::string& word)
{
    const std::string name = commandName(programName);
    return name + ": unknown option " + word + "; usage: " + name + " [/s | /c | -root | -window-id ID], or " + name
        + " --help\n";
}

std::string TerminalOptions::version() { return std::string(Identity::HackName) + " " + Identity::Version + "\n"; }

std::optional<int> TerminalOptions::answer(int argc, const char* const* argv)
{
    switch (recognise(argc, argv)) {
    case Option::None: return std::nullopt;
    case Option::Unknown:
        // The second search finds the same word again: recognise() gives Unknown only when
        // unknownLongWord() returns non-null for these arguments.
        std::fputs(unknownOption(argc > 0 ? argv[0] : "", unknownLongWord(argc, argv)).c_str(), stderr);
        return UnknownOptionStatus;
    case Option::Help: std::fputs(usage(argc > 0 ? argv[0] : "").c_str(), stdout); return SuccessStatus;
    case Option::Version: std::fputs(version().c_str(), stdout); return SuccessStatus;
    case Option::AddToXScreenSaver:
    case Option::RemoveFromXScreenSaver: {
        XScreenSaverListing::Places places = XScreenSaverListing::ofThisProcess();
        // Replaces the name so that the messages begin with the command as it was typed, without
        // its folder.
        places.commandName = commandName(argc > 0 ? argv[0] : "");
        const XScreenSaverListing::Outcome outcome = recognise(argc, argv) == Option::AddToXScreenSaver
            ? XScreenSaverListing::add(places)
            : XScreenSaverListing::remove(places);
        // The message already ends in a newline, and a failure goes to stderr so that it stays out
        // of redirected output.
        std::fputs(outcome.message.c_str(), outcome.status == SuccessStatus ? stdout : stderr);
        return outcome.status;
    }
    }
    return std::nullopt;
}

} // namespace kazami
