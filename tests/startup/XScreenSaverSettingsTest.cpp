#include "startup/XScreenSaverSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kazami::XScreenSaverSettings;
using Source = XScreenSaverSettings::Source;

// The system's list as the app-defaults file writes it: every entry ends in
// "\n", the last one too.
const std::string AppDefaults = "! XScreenSaver\n"
                                "#error Do not run app-defaults files through xrdb!\n"
                                "*mode:\t\t\trandom\n"
                                "*programs:\t\t\t\t\t\t\t\t      \\\n"
                                "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                                "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                                "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
                                "- GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n"
                                "\n"
                                "*hacks.maze.name: Maze\n";

// A user's file as xscreensaver's settings write it: the last entry has no
// "\n" of its own, and a program is selected.
const std::string UserFile = "# XScreenSaver Preferences File\n"
                             "timeout:\t0:10:00\n"
                             "mode:\t\tone\n"
                             "selected:\t2\n"
                             "\n"
                             "programs:\t\t\t\t\t\t\t\t      \\\n"
                             "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                             "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                             "-\t\t\t\tnoseguy --root\n"
                             "\n"
                             "pointerHysteresis:\t10\n";

// The entry has the form that entryFor builds: a quoted name, two blanks and the command. The
// tests of adding expect it back from the list unchanged.
const std::string Entry = "\"Kazami\"  /usr/libexec/xscreensaver/kazami --root";

// Gives the entries' texts in list order. A text without the resource and one with an empty list
// both give an empty result, so a test that must tell them apart cannot use this helper.
std::vector<std::string> listed(const std::string& text, Source source = Source::UserFile)
{
    std::vector<std::string> texts;
    // The value is only meaningful with the text it was found in, so the same text goes to entries
    // below.
    const auto value = XScreenSaverSettings::programs(text, source);
    if (!value)
        return texts;
    for (const auto& entry : XScreenSaverSettings::entries(text, *value))
        texts.push_back(entry.text);
    return texts;
}

TEST(XScreenSaverSettings, ReadsTheListAsXScreenSaverDoes)
{
    // Blanks around an entry are dropped, while a leading "-", a "GL:" label and the tabs inside
    // stay. The "-" entries are listed too, so they count when programs are numbered.
    EXPECT_EQ(listed(AppDefaults, Source::AppDefaults),
              (std::vector<std::string>{"maze --root", "- GL: \t\t\t\tsuperquadrics --root", "-\t\t\t\tnoseguy --root",
                                        "- GL: \t\t\t\tsquirtorus --root"}));
    // The app-defaults file's key is not a user's, nor the other way round.
    EXPECT_TRUE(listed(AppDefaults).empty());
    EXPECT_TRUE(listed(UserFile, Source::AppDefaults).empty());
    EXPECT_EQ(listed(UserFile).size(), 3u);
    // A commented resource is no resource; the last one of a name counts.
    EXPECT_EQ(listed("# programs: a\n! programs: b\nprograms: c\nPrograms: d \\n e\n"),
              (std::vector<std::string>{"d", "e"}));

    // The command is what remains once the "-" mark, a label such as "mono:" and a quoted name are
    // taken off the front. Whether it is the show depends on the program's file name alone, kazami
    // or kazami.scr, even inside a quoted path. A display name, a later argument or a longer name
    // such as kazamix does not count.
    const struct {
        const char* entry;
        const char* command;
        bool show;
    } cases[] = {
        {"kazami --root", "kazami --root", true},
        {"- GL: \"風見\"  /usr/libexec/xscreensaver/kazami.scr --root", "/usr/libexec/xscreensaver/kazami.scr --root",
         true},
        {"  mono: '/home/a b/kazami' -root", "'/home/a b/kazami' -root", true},
        {"\"kazami\" maze --root", "maze --root", false},
        {"kazamix --root", "kazamix --root", false},
        {"/opt/xkazami --root", "/opt/xkazami --root", false},
        {"maze --root kazami", "maze --root kazami", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(XScreenSaverSettings::command(c.entry), c.command);
        EXPECT_EQ(XScreenSaverSettings::namesTheShow(c.entry), c.show);
    }
}

TEST(XScreenSaverSettings, AFreshFileKeepsTheSystemsWholeListAndAddsTheShowAtItsEnd)
{
    // An absent text means that the user has no file yet, so the list is started from the system's
    // four entries and the show becomes number 5. An empty file would be a different argument.
    const auto added = XScreenSaverSettings::withShow(std::nullopt, AppDefaults, Entry);
    ASSERT_TRUE(added.problem.empty()) << added.problem;
    EXPECT_TRUE(added.changed);
    EXPECT_EQ(added.text.rfind(XScreenSaverSettings::WrittenMark, 0), 0u) << added.text;
    std::vector<std::string> expected = listed(AppDefaults, Source::AppDefaults);
    expected.push_back(Entry);
    EXPECT_EQ(listed(added.text), expected) << added.text;
    EXPECT_EQ(added.number, 5);
    // Nothing of the app-defaults file but its list comes along.
    EXPECT_EQ(added.text.find("mode"), std::string::npos) << added.text;

    // Taken out again, the list is the system's.
    const auto removed = XScreenSaverSettings::withoutShow(added.text);
    EXPECT_TRUE(removed.changed);
    // The lists are compared and not the texts, because the fresh file has its own heading and the
    // user's key, "programs:" without the asterisk.
    EXPECT_EQ(listed(removed.text), listed(AppDefaults, Source::AppDefaults)) << removed.text;

    // Without a user's file and without a programs resource in the app-defaults there is no list
    // to start from, which is reported as a problem.
    EXPECT_FALSE(XScreenSaverSettings::withShow(std::nullopt, "*mode: random\n", Entry).problem.empty());
}

// Each file is added to, added to again, and taken back: the second add
// changes nothing, and the removal gives back the file byte for byte.
TEST(XScreenSaverSettings, AddingTwiceChangesNothingAndTheRemovalGivesBackTheFileAsItWas)
{
    const struct {
        const char* name;
        std::string text;
        int number;
    } cases[] = {
        {"written by xscreensaver's settings", UserFile, 4},
        {"every entry ending in a newline", "programs: \\\n  maze -root \\n\\\n  helix -root \\n\n", 3},
        {"all on the key's line", "programs: maze -root \\n helix -root\n", 3},
        {"an empty list", "programs:\ntimeout: 1\n", 1},
        {"an empty list at the end of the file", "programs:", 1},
        {"a list ending the file without a newline", "lock: False\nprograms: \\\n  maze -root", 2},
        {"a file cut off after an entry's continuation", "programs: \\\n  maze -root \\", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto added = XScreenSaverSettings::withShow(c.text, AppDefaults, Entry);
        ASSERT_TRUE(added.problem.empty()) << added.problem;
        EXPECT_TRUE(added.changed);
        EXPECT_EQ(added.number, c.number);
        std::vector<std::string> expected = listed(c.text);
        expected.push_back(Entry);
        EXPECT_EQ(listed(added.text), expected) << added.text;

        const auto again = XScreenSaverSettings::withShow(added.text, AppDefaults, Entry);
        EXPECT_FALSE(again.changed);
        EXPECT_EQ(again.text, added.text);
        EXPECT_EQ(again.number, c.number);

        const auto removed = XScreenSaverSettings::withoutShow(added.text);
        EXPECT_TRUE(removed.changed);
        EXPECT_EQ(removed.text, c.text);
        EXPECT_FALSE(XScreenSaverSettings::withoutShow(c.text).changed);
    }
}

// A file cut off right after the mark that the list goes on: there is no
// entry yet, and the show is the first; taken out again, the list is empty.
TEST(XScreenSaverSettings, AFileCutOffAfterTheListsFirstContinuationGetsTheShowAsItsFirst)
{
    const std::string text = "mode: one\nprograms: \\";
    EXPECT_TRUE(listed(text).empty());
    const auto added = XScreenSaverSettings::withShow(text, AppDefaults, Entry);
    EXPECT_EQ(added.number, 1);
    EXPECT_EQ(listed(added.text), std::vector<std::string>{Entry}) << added.text;
    EXPECT_EQ(added.text.rfind("mode: one\n", 0), 0u) << added.text;
    EXPECT_FALSE(XScreenSaverSettings::withShow(added.text, AppDefaults, Entry).changed);
    const auto removed = XScreenSaverSettings::withoutShow(added.text);
    EXPECT_TRUE(removed.changed);
    EXPECT_TRUE(listed(removed.text).empty()) << removed.text;
    EXPECT_EQ(removed.text.rfind("mode: one\nprograms:", 0), 0u) << removed.text;
}

TEST(XScreenSaverSettings, AnEntryOfTheShowFromElsewhereIsReplacedInPlaceAndEveryOneIsRemoved)
{
    // The show stands second and fourth of five. The selected line counts from 0, unlike the
    // number that withShow reports, so 4 means the fifth entry, pyro.
    const std::string text = "selected: 4\n"
                             "programs: \\\n"
                             "  maze -root \\n\\\n"
                             "  \"Old\"  kazami --root  \\n\\\n"
                             "  helix -root \\n\\\n"
                             "- /home/me/.local/libexec/xscreensaver/kazami.scr -root \\n\\\n"
                             "  pyro -root\n";
    // Only the first entry of the show is replaced, and it keeps its place, so the number is 2 and
    // the entries after it do not move. The later, switched-off one stays until the removal.
    const auto added = XScreenSaverSettings::withShow(text, AppDefaults, Entry);
    EXPECT_EQ(added.number, 2);
    EXPECT_EQ(listed(added.text),
              (std::vector<std::string>{"maze -root", Entry, "helix -root",
                                        "- /home/me/.local/libexec/xscreensaver/kazami.scr -root", "pyro -root"}));
    // The selected program, pyro, stays selected when two entries before it go.
    const auto removed = XScreenSaverSettings::withoutShow(added.text);
    // Both entries of the show go, which moves pyro from index 4 to index 2, and the selected line
    // must follow. Left at 4 it would point past the three remaining entries.
    EXPECT_EQ(removed.text,
              "selected: 2\n"
              "programs: \\\n"
              "  maze -root \\n\\\n"
              "  helix -root \\n\\\n"
              "  pyro -root\n");
}

TEST(XScreenSaverSettings, ThePathIsQuotedForTheShellAndRefusedWhereTheFileCannotHoldIt)
{
    EXPECT_EQ(XScreenSaverSettings::entryFor("風見", "/usr/libexec/xscreensaver/kazami", "--root"),
              "\"風見\"  /usr/libexec/xscreensaver/kazami --root");
    // The shell's quoting of a single quote has a backslash, which the file
    // doubles so that xscreensaver reads it back.
    EXPECT_EQ(XScreenSaverSettings::entryFor("K", "/home/o'hara/my apps/kazami", "--root"),
              "\"K\"  '/home/o'\\\\''hara/my apps/kazami' --root");
    for (const char* path : {"", "/a\nb/kazami", "/a\\b/kazami", "/a\"b/kazami", "/a\tb"})
        EXPECT_FALSE(XScreenSaverSettings::entryFor("K", path, "--root").has_value()) << path;
    // A quoted path is still the show's.
    EXPECT_TRUE(XScreenSaverSettings::namesTheShow(*XScreenSaverSettings::entryFor("K", "/my apps/kazami", "-root")));
}

// Whatever the quoting of its path, an entry of the show is known as the
// show's: added again it is found, not added twice, and the removal takes it.
TEST(XScreenSaverSettings, TheShowsEntryIsKnownWhateverTheQuotingOfItsPath)
{
    const struct {
        const char* name;
        const char* entry;
    } read[] = {
        {"quoted by the shell's rule for a single quote", "'/home/o'\\''brien/kazami.scr' --root"},
        {"in double quotes after its label", "\"K\" \"/home/o'brien/kazami\" --root"},
        {"with backslashes", "/home/o\\'brien/my\\ games/kazami --root"},
        {"in pieces", "/home/'o'\"'\"brien/kaz'ami' --root"},
        // As an earlier version wrote it: the shell refuses it, the removal takes it.
        {"with its quote left open", "'/home/o'''brien/kazami.scr' --root"},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(XScreenSaverSettings::namesTheShow(c.entry));
        // In the file, each backslash is written twice.
        std::string written;
        for (const char* at = c.entry; *at; ++at)
            written += *at == '\\' ? std::string(2, '\\') : std::string(1, *at);
        const std::string text = "programs: maze -root \\n " + written + "\n";
        EXPECT_EQ(XScreenSaverSettings::withoutShow(text).text, "programs: maze -root\n");
    }
    EXPECT_FALSE(XScreenSaverSettings::namesTheShow("'/home/kazami x' --root"));
    EXPECT_FALSE(XScreenSaverSettings::namesTheShow("/home/kazami\\ x --root"));

    for (const char* path : {"/home/o'brien/kazami.scr", "/it's/a'b'/kazami"}) {
        SCOPED_TRACE(path);
        const std::string entry = *XScreenSaverSettings::entryFor("K", path, "--root");
        const std::string text = "programs: maze -root\n";
        const auto added = XScreenSaverSettings::withShow(text, AppDefaults, entry);
        EXPECT_EQ(added.number, 2);
        const auto again = XScreenSaverSettings::withShow(added.text, AppDefaults, entry);
        EXPECT_FALSE(again.changed) << again.text;
        EXPECT_EQ(again.number, 2);
        EXPECT_EQ(XScreenSaverSettings::withoutShow(added.text).text, text);
    }
}

} // namespace
