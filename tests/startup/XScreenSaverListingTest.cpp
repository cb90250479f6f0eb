/*
 * Runs the adding and removing of the show in an xscreensaver settings file against real files in
 * a temporary home folder. Each test starts with system defaults that list two savers and with no
 * settings file, plants whatever file, link or directory it needs, and calls add or remove with
 * the same set of places. It then checks the status and message returned, and the bytes,
 * permissions and neighbours of the files on disk. Steps within a test build on each other, since
 * a later call works on what an earlier one left.
 */
#include "TemporaryDirectory.h"

#include "startup/SettingsFile.h"
#include "startup/XScreenSaverListing.h"
#include "startup/XScreenSaverSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kazami::XScreenSaverListing;
using kazami::XScreenSaverSettings;

// Two entries in resource syntax: a backslash before a real line break continues the value, while
// a backslash followed by the letter n is text that separates entries. With maze as 1 and helix as
// 2, an added show becomes number 3.
const char* const AppDefaults = "*programs:\t\\\n\t\t\t\tmaze --root\t\\n\\\n\t\t\t\thelix --root\t\\n\n";
const char* const Program = "/usr/libexec/xscreensaver/kazami";

// A file that cannot be opened reads as an empty string, not as an error.
std::string contentsOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the mode changes. Setting the mode afterwards makes it exact whatever the umask, and
    // lets a read-only file be filled first.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

mode_t modeOf(const std::string& path)
{
    // Zeroed, so a path that does not exist gives mode 0. lstat describes a link itself, not its
    // target.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // Drops the file type bits: a regular file's 0100600 becomes 0600.
    return info.st_mode & 07777;
}

class XScreenSaverListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(home());
        write(temp.path() + "/XScreenSaver", AppDefaults);
        // The first defaults path does not exist, so adding succeeds only if the search goes on to
        // the second.
        places = {home() + "/.xscreensaver", {temp.path() + "/missing", temp.path() + "/XScreenSaver"}, Program};
    }

    std::string home() const { return temp.path() + "/home"; }
    std::string settings() const { return places.settings; }
    std::string backup() const { return XScreenSaverListing::backupOf(places.settings); }

    kazami::testkit::TemporaryDirectory temp;
    XScreenSaverListing::Places places;
};

TEST_F(XScreenSaverListingTest, WritesAFreshFileOnceAndTakesTheShowOutAgainKeepingABackup)
{
    const auto added = XScreenSaverListing::add(places);
    EXPECT_EQ(added.status, 0) << added.message;
    EXPECT_NE(added.message.find("as number 3"), std::string::npos) << added.message;
    EXPECT_NE(added.message.find("xscreensaver-command -select 3"), std::string::npos) << added.message;
    const std::string written = contentsOf(settings());
    EXPECT_NE(written.find(Program), std::string::npos) << written;
    EXPECT_EQ(modeOf(settings()), kazami::SettingsFile::newFileMode());
    EXPECT_FALSE(fs::exists(backup())) << "a backup of a file that was not there";

    // Adding again finds the entry, reports its number and leaves the file byte for byte the same.
    const auto again = XScreenSaverListing::add(places);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.message.find("already number 3"), std::string::npos) << again.message;
    EXPECT_EQ(contentsOf(settings()), written);

    const auto removed = XScreenSaverListing::remove(places);
    EXPECT_EQ(removed.status, 0) << removed.message;
    // The backup holds the file as it was just before the removal, with the show still listed.
    EXPECT_EQ(contentsOf(backup()), written);
    EXPECT_EQ(contentsOf(settings()).find(Program), std::string::npos);
    EXPECT_NE(XScreenSaverListing::remove(places).message.find("not in the list"), std::string::npos);
    // Nothing else is left in the home folder, no temporary file among it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".xscreensaver", ".xscreensaver.kazami-backup"}));
}

TEST_F(XScreenSaverListingTest, KeepsTheUsersFileItsPermissionsAndABackupOfIt)
{
    const std::string own = "mode: one\nselected: 1\nprograms: \\\n  maze -root \\n\\\n  pyro -root\n";
    // 0600 differs from the helper's default 0644, so a mode that is not carried over to the new
    // file or its backup shows up.
    write(settings(), own, 0600);
    const auto added = XScreenSaverListing::add(places);
    EXPECT_EQ(added.status, 0) << added.message;
    EXPECT_EQ(contentsOf(backup()), own);
    EXPECT_EQ(modeOf(settings()), 0600u);
    EXPECT_EQ(modeOf(backup()), 0600u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It stops before the last line break, because an added entry continues the list from there.
    EXPECT_EQ(contentsOf(settings()).rfind("mode: one\nselected: 1\nprograms: \\\n  maze -root \\n\\\n  pyro -root", 0),
              0u);
    EXPECT_EQ(XScreenSaverListing::remove(places).status, 0);
    EXPECT_EQ(contentsOf(settings()), own);
}

// Nothing planted in the home folder is written through: a link in the
// settings' place is refused, one in the backup's place is replaced.
TEST_F(XScreenSaverListingTest, NeverWritesThroughALinkAndRefusesWhatIsNotARegularFile)
{
    const std::string victim = temp.path() + "/victim";
    write(victim, "programs: maze -root\n");
    fs::create_symlink(victim, settings());
    // Both calls run while the list is being built, before the first check, so each meets the link
    // in place.
    for (const auto& outcome : {XScreenSaverListing::add(places), XScreenSaverListing::remove(places)}) {
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.message.find("symbolic link"), std::string::npos) << outcome.message;
    }
    EXPECT_TRUE(fs::is_symlink(settings()));
    EXPECT_EQ(contentsOf(victim), "programs: maze -root\n");
    // Removes the link, not the file it points to, which the next steps still use.
    fs::remove(settings());

    write(settings(), "programs: maze -root\n");
    fs::create_symlink(victim, backup());
    EXPECT_EQ(XScreenSaverListing::add(places).status, 0);
    EXPECT_FALSE(fs::is_symlink(backup()));
    EXPECT_EQ(contentsOf(backup()), "programs: maze -root\n");
    EXPECT_EQ(contentsOf(victim), "programs: maze -root\n");
    fs::remove(settings());

    fs::create_directory(settings());
    EXPECT_EQ(XScreenSaverListing::add(places).status, 1);
    fs::remove(settings());
    // An ordinary open of a FIFO for reading waits for a writer, and there is none here, so the
    // file type has to be found out without such an open.
    ASSERT_EQ(::mkfifo(settings().c_str(), 0600), 0);
    const auto fifo = XScreenSaverListing::add(places);
    EXPECT_EQ(fifo.status, 1);
    EXPECT_NE(fifo.message.find("not a regular file"), std::string::npos) << fifo.message;
}

// A file that its owner made read-only is kept as it is, by both options,
// with one line and a failure; nothing is written beside it either.
TEST_F(XScreenSaverListingTest, LeavesAFileTheUserMadeReadOnlyAsItIs)
{
    const std::string without = "programs: \\\n  maze -root\n";
    const std::string with = std::string("programs: \\\n  maze -root \\n\\\n  ") + Program + " --root\n";
    // Adding starts from a list without the show and removing from one with it, so each option has
    // a real change to make and cannot succeed by finding nothing to do.
    const struct {
        const char* name;
        std::string text;
        XScreenSaverListing::Outcome (*option)(const XScreenSaverListing::Places&);
    } cases[] = {
        {"adding", without, &XScreenSaverListing::add},
        {"removing", with, &XScreenSaverListing::remove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(settings(), c.text, 0444);
        const auto outcome = c.option(places);
        EXPECT_EQ(outcome.status, 1) << outcome.message;
        EXPECT_NE(outcome.message.find(settings() + " is read-only"), std::string::npos) << outcome.message;
        EXPECT_EQ(std::count(outcome.message.begin(), outcome.message.end(), '\n'), 1) << outcome.message;
        EXPECT_EQ(contentsOf(settings()), c.text);
        EXPECT_EQ(modeOf(settings()), 0444u);
        EXPECT_FALSE(fs::exists(backup()));
        // The settings file is the single entry left in the home folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(home()), fs::directory_iterator()), 1);
        // Deleting needs write permission on the folder, not on the file. The next case must
        // create the file anew, as a 0444 file cannot be reopened for writing by an ordinary user.
        fs::remove(settings());
    }
}

TEST_F(XScreenSaverListingTest, SaysWhatIsMissingAndChangesNothing)
{
    XScreenSaverListing::Places noSystem = places;
    noSystem.appDefaults = {temp.path() + "/missing"};
    const auto withoutXScreenSaver = XScreenSaverListing::add(noSystem);
    EXPECT_EQ(withoutXScreenSaver.status, 1);
    EXPECT_NE(withoutXScreenSaver.message.find("is xscreensaver installed?"), std::string::npos);
    EXPECT_FALSE(fs::exists(settings()));

    XScreenSaverListing::Places oddPath = places;
    // A line break inside the path would split the entry in a file that is read by lines; the add
    // fails before any settings file is made.
    oddPath.program = "/opt/a\nb/kazami";
    EXPECT_EQ(XScreenSaverListing::add(oddPath).status, 1);
    EXPECT_FALSE(fs::exists(settings()));

    // Having no settings file counts as success for removal, since the show is not listed there,
    // and no file is created.
    const auto nothing = XScreenSaverListing::remove(places);
    EXPECT_EQ(nothing.status, 0);
    EXPECT_NE(nothing.message.find("there is no"), std::string::npos) << nothing.message;
    EXPECT_FALSE(fs::exists(settings()));
}

} // namespace
