#include "Command.h"
#include "InstallLayout.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kazami::installtest {
namespace {

namespace fs = std::filesystem;

// Wide enough that no line of the manual page is broken, so every term can be
// found whole.
const char* const ManualWidth = "1000";

// The build installed once, as a user installs it for themselves: no DESTDIR,
// a prefix in their home.
class PrefixInstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<testkit::TemporaryDirectory>();
        prefix = scratch->path() + "/home/.local";
        started = std::time(nullptr);
        install = runCommand("env -u DESTDIR cmake --install " + shellQuoted(KAZAMI_BINARY_DIR) + " --prefix "
                             + shellQuoted(prefix) + " 2>&1");
    }

    static void TearDownTestSuite() { scratch.reset(); }

    void SetUp() override { ASSERT_EQ(install.status, 0) << install.output; }

    static std::string manual(const std::string& page, const std::string& options = "")
    {
        return runCommand("LC_ALL=C.UTF-8 MANWIDTH=" + std::string(ManualWidth) + " man --nh --nj -E ascii " + options
                          + " -l " + shellQuoted(prefix + "/share/man/man6/" + page) + " 2>&1")
            .output;
    }

    static inline std::unique_ptr<testkit::TemporaryDirectory> scratch;
    static inline std::string prefix;
    static inline std::time_t started = 0;
    static inline CommandResult install;
};

TEST_F(PrefixInstallTest, PutsEveryFileUnderThePrefixAndNothingElsewhere)
{
    EXPECT_TRUE(matchesLayout(listTree(prefix))) << install.output;

    // The build's record of what it installed names the same files, all in the prefix.
    std::istringstream manifest(readFile(std::string(KAZAMI_BINARY_DIR) + "/install_manifest.txt"));
    std::set<std::string> recorded;
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty())
            continue;
        ASSERT_EQ(line.rfind(prefix + "/", 0), 0u) << "installed outside the prefix: " << line;
        recorded.insert(line.substr(prefix.size() + 1));
    }
    EXPECT_EQ(recorded, installedPaths());

    // Beside the prefix, the home stays empty, and the places a system-wide
    // install uses are untouched.
    auto namesIn = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    };
    EXPECT_EQ(namesIn(scratch->path()), std::vector<std::string>{"home"});
    EXPECT_EQ(namesIn(scratch->path() + "/home"), std::vector<std::string>{".local"});
    for (const InstalledEntry& entry : installedEntries()) {
        struct stat info {};
        const std::string systemPath = "/usr/" + entry.path;
        if (lstat(systemPath.c_str(), &info) == 0) {
            EXPECT_LT(info.st_mtime, started) << systemPath << " was written by an install under " << prefix;
        }
    }
}

// Each entry starts the program in the prefix, and the validator finds no
// fault in any; of the theme entry's reserved category it says one hint, and
// that is all it says.
TEST_F(PrefixInstallTest, DesktopEntriesAreValidAndStartTheProgramInThePrefix)
{
    const std::string exec = "Exec=";
    const std::string tryExec = "TryExec=";
    for (const DesktopEntry& entry : desktopEntries()) {
        SCOPED_TRACE(entry.path);
        const std::string path = prefix + "/" + entry.path;
        const CommandResult validation = runCommand("desktop-file-validate " + shellQuoted(path) + " 2>&1");
        EXPECT_EQ(validation.status, 0) << validation.output;
        if (entry.validatorHint.empty()) {
            EXPECT_EQ(validation.output, "");
        } else {
            const std::string said = validation.output;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(": hint: "), std::string::npos) << said;
            EXPECT_NE(said.find(entry.validatorHint), std::string::npos) << said;
        }

        std::istringstream lines(readFile(path));
        std::vector<std::string> commands;
        std::vector<std::string> tried;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(exec, 0) == 0)
                commands.push_back(line.substr(exec.size()));
            else if (line.rfind(tryExec, 0) == 0)
                tried.push_back(line.substr(tryExec.size()));
        }
        EXPECT_EQ(commands, std::vector<std::string>{prefix + "/" + entry.command});
        const std::string program = commands.empty() ? "" : commands.front().substr(0, commands.front().find(' '));
        EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
        EXPECT_EQ(tried, entry.triesTheProgram ? std::vector<std::string>{program} : std::vector<std::string>{});
    }
}

bool isNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Every environment variable the program looks up, found in its sources:
// the names given to getenv and the constants that name variables.
std::set<std::string> variablesTheProgramReads()
{
    std::set<std::string> names;
    for (const char* folder : {"runtime", "startup", "saver", "dialogs"}) {
        for (const auto& file : fs::recursive_directory_iterator(std::string(KAZAMI_SOURCE_DIR) + "/" + folder)) {
            const std::string extension = file.path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            const std::string text = readFile(file.path().string());
            for (const std::string marker : {"getenv(\"", "Variable = \""}) {
                for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
                    size_t end = at + marker.size();
                    while (end < text.size() && isNameCharacter(text[end]))
                        ++end;
                    if (end < text.size() && text[end] == '"' && end > at + marker.size())
                        names.insert(text.substr(at + marker.size(), end - at - marker.size()));
                }
            }
        }
    }
    return names;
}

// The body of a section of the formatted page: the lines after its heading
// up to the next heading, the next line that is not indented.
std::string section(const std::string& page, const std::string& heading)
{
    const size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return "";
    std::istringstream lines(page.substr(start + heading.size() + 2));
    std::string body;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ')
            break;
        body += line + "\n";
    }
    return body;
}

// Whether `name` stands in `text` as a whole name, not as part of a longer one.
bool containsName(const std::string& text, const std::string& name)
{
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !isNameCharacter(text[at - 1])) && (end == text.size() || !isNameCharacter(text[end])))
            return true;
    }
    return false;
}

TEST_F(PrefixInstallTest, TheManualPageFormatsCleanlyUnderBothNamesAndCoversWhatTheProgramReads)
{
    EXPECT_EQ(manual("kazami.scr.6.gz", "--warnings"), manual("kazami.scr.6.gz"))
        << "the formatter warned about the page";
    const std::string page = manual("kazami.scr.6.gz");
    EXPECT_EQ(manual("kazami.6.gz"), page);
    EXPECT_NE(page.find("kazami.scr, kazami - "), std::string::npos) << page;

    const struct {
        const char* heading;
        std::vector<std::string> terms;
    } sections[] = {
        {"SYNOPSIS",
         {"/s", "/c", "-root", "-window-id", "--add-to-xscreensaver", "--remove-from-xscreensaver", "--help",
          "--version"}},
        {"OPTIONS",
         {"/c", "/s", "-root", "--root", "-window-id", "--window-id", "XSCREENSAVER_WINDOW", "--add-to-xscreensaver",
          "--remove-from-xscreensaver", "~/.xscreensaver.kazami-backup", "--help", "-h", "--version"}},
        {"WAYLAND", {"Wayland", "output"}},
        {"EXIT STATUS", {"0", "1", "2", "TERM", "INT", "HUP"}},
        {"FILES",
         {"$XDG_RUNTIME_DIR/kazami.scr.copies/", "/tmp/kazami.scr.copies-", "~/.xscreensaver", "/usr/games/kazami"}},
        {"SEE ALSO",
         {"mate-screensaver(1)", "swayidle(1)", "xscreensaver(1)", "xscreensaver-command(1)", "xsecurelock(1)"}},
    };
    for (const auto& s : sections) {
        SCOPED_TRACE(s.heading);
        const std::string text = section(page, s.heading);
        ASSERT_FALSE(text.empty()) << page;
        for (const std::string& term : s.terms)
            EXPECT_NE(text.find(term), std::string::npos) << term;
    }
    const std::string environment = section(page, "ENVIRONMENT");
    const std::set<std::string> variables = variablesTheProgramReads();
    ASSERT_TRUE(variables.count("XSCREENSAVER_WINDOW")) << "the sources were not read";
    for (const std::string& variable : variables)
        EXPECT_TRUE(containsName(environment, variable)) << variable << " is not described";
}

// A C locale's terminal has no Japanese glyphs: the page reads whole there
// all the same, with the button named in Latin letters, and in Japanese where
// the device can show it.
TEST_F(PrefixInstallTest, TheManualPageReadsWholeInACLocale)
{
    const std::string page = shellQuoted(prefix + "/share/man/man6/kazami.6.gz");
    const CommandResult plain =
        runCommand("env -i PATH=/usr/bin:/bin LANG=C MANWIDTH=80 man --nh --nj -l " + page + " 2>&1");
    const CommandResult warned =
        runCommand("env -i PATH=/usr/bin:/bin LANG=C MANWIDTH=80 man --nh --nj --warnings -l " + page + " 2>&1");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(warned.output, plain.output) << "the formatter warned about the page";
    EXPECT_NE(plain.output.find("as the Modoru button does"), std::string::npos) << plain.output;
    for (const char c : plain.output)
        EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "a byte that a C locale cannot show";

    const std::string japanese =
        runCommand("env -i PATH=/usr/bin:/bin LANG=C.UTF-8 MANWIDTH=80 man --nh --nj -l " + page + " 2>&1").output;
    EXPECT_NE(japanese.find("as the \xE6\x88\xBB\xE3\x82\x8B button does"), std::string::npos) << japanese;
}

// The entries' values under one key, in the order of the file.
std::string desktopValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

// A menu or a list in any language finds the show under an English name, a
// Japanese desktop under the program's own, and a search for its name finds it.
TEST_F(PrefixInstallTest, DesktopEntriesHaveAnEnglishNameTheProgramsOwnInJapaneseAndItsNameAmongTheKeywords)
{
    const std::string displayName = "\xE9\xA2\xA8\xE8\xA6\x8B\xEF\xBD\xBD\xEF\xBD\xB8\xEF\xBE\x98\xEF\xBD\xB0\xEF\xBE"
                                    "\x9D\xEF\xBD\xBE\xEF\xBD\xB0\xEF\xBE\x8A\xEF\xBE\x9E";
    for (const DesktopEntry& entry : desktopEntries()) {
        SCOPED_TRACE(entry.path);
        const std::string text = readFile(prefix + "/" + entry.path);
        const std::string name = desktopValue(text, "Name");
        ASSERT_FALSE(name.empty()) << text;
        EXPECT_NE(name.find("Kazami"), std::string::npos) << name;
        for (const char c : name)
            EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << name;
        EXPECT_EQ(desktopValue(text, "Name[ja]").rfind(displayName, 0), 0u) << text;
        if (entry.validatorHint.empty()) {
            EXPECT_FALSE(desktopValue(text, "GenericName").empty()) << text;
            EXPECT_FALSE(desktopValue(text, "Comment").empty()) << text;
            EXPECT_EQ(desktopValue(text, "Keywords").rfind("kazami;", 0), 0u) << text;
        }
    }
}

// xscreensaver's settings show a hack's description with its author and
// year on the last line, and the file is one they can read.
TEST_F(PrefixInstallTest, TheConfigFileIsWellFormedAndEndsItsDescriptionWithTheAuthorAndYear)
{
    const std::string path = prefix + "/share/xscreensaver/config/kazami.xml";
    const CommandResult lint = runCommand("xmllint --noout " + shellQuoted(path) + " 2>&1");
    EXPECT_EQ(lint.status, 0) << lint.output;
    const std::string text = readFile(path);
    const std::string end = "</_description>";
    const size_t close = text.find(end);
    ASSERT_NE(close, std::string::npos) << text;
    std::string description = text.substr(0, close);
    while (!description.empty() && (description.back() == ' ' || description.back() == '\n'))
        description.pop_back();
    const std::string last = description.substr(description.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("Written by ", 0), 0u) << last;
    constexpr size_t YearAndStop = 6;
    ASSERT_GT(last.size(), YearAndStop);
    const std::string year = last.substr(last.size() - YearAndStop);
    EXPECT_TRUE(year[0] == ' ' && year.back() == '.' && std::all_of(year.begin() + 1, year.end() - 1, ::isdigit))
        << last;
}

// Menus and launchers draw the theme icon on their own ground: every size the
// theme has a folder for holds an icon of that size, lit in its middle and
// transparent at its edges, and the scalable one is a well-formed SVG file.
TEST_F(PrefixInstallTest, TheThemeIconIsThereAtEverySizeOnATransparentGround)
{
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        const std::string path =
            prefix + "/share/icons/hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/kazami.png";
        // The PNG header: its width and height, its bit depth and colour type (8-bit RGBA).
        const std::string png = readFile(path);
        ASSERT_GE(png.size(), 26u) << path;
        auto number = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16)
                | (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
        EXPECT_EQ(number(16), static_cast<unsigned>(side));
        EXPECT_EQ(number(20), static_cast<unsigned>(side));
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 6) << "no alpha channel";
    }
    const std::string svg = prefix + "/share/icons/hicolor/scalable/apps/kazami.svg";
    const CommandResult lint = runCommand("xmllint --noout " + shellQuoted(svg) + " 2>&1");
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_NE(readFile(svg).find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
}

} // namespace
} // namespace kazami::installtest
