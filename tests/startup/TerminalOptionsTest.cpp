#include "startup/TerminalOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kazami::TerminalOptions;
using Option = TerminalOptions::Option;

// The arguments leave out the program name, which the test puts in front, so an empty list stands
// for the program started with nothing after its name.
struct OptionCase {
    std::vector<std::string> arguments;
    Option option;
};

// Only a whole command line is an option, as only a whole "/c" opens the
// dialog; every other one is a host's and goes on to the start-up procedure,
// but for one with a word beginning with "--" that nothing spells: a typing
// slip, wherever it stands. The hosts' long switches are not slips, nor is
// the window id after -window-id, nor a word with one dash.
const OptionCase OptionCases[] = {
    {{"--help"}, Option::Help},
    {{"-h"}, Option::Help},
    {{"--version"}, Option::Version},
    {{"--add-to-xscreensaver"}, Option::AddToXScreenSaver},
    {{"--remove-from-xscreensaver"}, Option::RemoveFromXScreenSaver},
    {{"--add-to-xscreensaver", "--remove-from-xscreensaver"}, Option::None},
    {{}, Option::None},
    {{""}, Option::None},
    {{"/s"}, Option::None},
    {{"/c"}, Option::None},
    {{"--help", "/s"}, Option::None},
    {{"/s", "--help"}, Option::None},
    {{"--help "}, Option::Unknown},
    {{"--HELP"}, Option::Unknown},
    {{"--hlep"}, Option::Unknown},
    {{"--"}, Option::Unknown},
    {{"/s", "--hlep"}, Option::Unknown},
    {{"--help", "--hlep"}, Option::Unknown},
    {{"-help"}, Option::None},
    {{"-hlep"}, Option::None},
    {{"/s--hlep"}, Option::None},
    {{"--version=1"}, Option::Unknown},
    {{"-root"}, Option::None},
    {{"--root"}, Option::None},
    {{"-window-id", "0x42"}, Option::None},
    {{"--window-id", "0x42"}, Option::None},
    {{"--window-id=0x42"}, Option::None},
    {{"-window-id", "--hlep"}, Option::None},
    {{"--window-id", "0x42", "--hlep"}, Option::Unknown},
    {{"--root", "--window-id"}, Option::None},
};

TEST(TerminalOptions, OnlyAWholeCommandLineIsAnOption)
{
    for (const OptionCase& c : OptionCases) {
        // The pointers borrow from the strings in the table, which outlive the loop. No null
        // pointer ends the array, so the count is the only bound handed over.
        std::vector<const char*> argv{"kazami"};
        std::string shown;
        for (const std::string& argument : c.arguments) {
            argv.push_back(argument.c_str());
            // The brackets make an empty argument or a trailing blank visible in a failure:
            // "--help " shows as [--help ], while no arguments show as nothing.
            shown += "[" + argument + "]";
        }
        SCOPED_TRACE(shown);
        EXPECT_EQ(TerminalOptions::recognise(static_cast<int>(argv.size()), argv.data()), c.option);
        if (c.option == Option::None) {
            EXPECT_FALSE(TerminalOptions::answer(static_cast<int>(argv.size()), argv.data()).has_value());
        }
    }
}

TEST(TerminalOptions, TheUsageNamesEverySwitchTheExitStatusesAndTheManual)
{
    const std::string usage = TerminalOptions::usage("/usr/games/kazami");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The full path goes in and only its last part may come out.
    EXPECT_EQ(usage.rfind("Usage: kazami ", 0), 0u) << usage;
    for (const char* term : {"/s", "/c", "-root", "--root", "-window-id", "XSCREENSAVER_WINDOW", "--help", "-h",
                             "--version", "--add-to-xscreensaver", "--remove-from-xscreensaver", "Exit status:", "  0 ",
                             "  1 ", "  2 ", "man kazami"}) {
        EXPECT_NE(usage.find(term), std::string::npos) << term << " is missing from:\n" << usage;
    }
    // It reads in a terminal of the usual width.
    constexpr std::size_t TerminalWidth = 79;
    std::size_t start = 0;
    // Each pass measures one line without its newline: with newlines at 10 and 25, the lengths are
    // 10 and then 25 - 11 = 14. Lengths are in bytes.
    for (std::size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
        EXPECT_LE(end - start, TerminalWidth) << usage.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(TerminalOptions::version(), std::string("kazami ") + KAZAMI_PROJECT_VERSION + "\n");
}

// The answer to a slip is one line that names the word and the program as it
// was run, with the short usage.
TEST(TerminalOptions, AnUnknownLongOptionIsAnsweredInOneLineUnderTheNameItWasRunBy)
{
    for (const char* program : {"/usr/games/kazami", "/usr/libexec/xscreensaver/kazami.scr", ""}) {
        SCOPED_TRACE(program);
        const std::string name = *program ? std::string(program).substr(std::string(program).rfind('/') + 1) : "kazami";
        const std::string line = TerminalOptions::unknownOption(program, "--hlep");
        EXPECT_EQ(
            line.rfind(name + ": unknown option --hlep; usage: " + name + " [/s | /c | -root | -window-id ID]", 0), 0u)
            << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    }
}

} // namespace
