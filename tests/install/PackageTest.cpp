/*
 * Checks the one Debian package found in the build's package folder by running the system's own
 * tools on it and reading what they print. The fixture finds the package and stops a test early if
 * there is none; the tests then share only its path. Those that need the files unpack them into a
 * temporary directory of their own, so they can run in any order and nothing gets installed. The
 * checks go from the listing, the control fields and the linters to the unpacked program itself,
 * started in a window on a virtual X server.
 */
#include "Command.h"
#include "HostedSaver.h"
#include "InstallLayout.h"
#include "Stage.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>

namespace kazami::installtest {
namespace {

namespace fs = std::filesystem;

// Has no leading slash but a trailing one, because it is joined after "./" in the listing, after
// "/" in an Exec line and after the unpacked folder's path.
const char* const PackagePrefix = "usr/";
const char* const MetainfoPath = "share/metainfo/example.c_seed_28e929a6.kazami.metainfo.xml";
const char* const FontPackages[] = {"fonts-ipafont-mincho", "fonts-liberation2"};
// Compared with the field as one string, so the order and the spacing count too.
const char* const Recommended = "xscreensaver | xsecurelock, qt6-wayland";
// Fills the host window before the hack starts; a pixel still in this colour is one the hack has
// not painted.
constexpr std::uint32_t HostColour = 0xFFFFFF;
using testkit::StageHeight;
using testkit::StageWidth;
constexpr int DrawTimeoutMs = 20000;
constexpr int EndTimeoutMs = 10000;

// The name goes into the command unquoted, so pass plain field names only. The exit status is not
// looked at: a failed call shows only through a value that does not match.
std::string field(const std::string& deb, const std::string& name)
{
    std::string value = runCommand("dpkg-deb -f " + shellQuoted(deb) + " " + name).output;
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

// The package names in a Depends field, without versions and alternatives.
std::set<std::string> packageNames(const std::string& relation)
{
    // A '|' ends a name just as a comma does, so each alternative becomes an entry of its own:
    // "libc6 (>= 2.34), a1 | b2" gives libc6, a1 and b2.
    std::set<std::string> names;
    std::string name;
    bool inName = true;
    // The added comma closes the last name, which would otherwise never be inserted.
    for (char c : relation + ",") {
        if (c == ',' || c == '|') {
            if (!name.empty())
                names.insert(name);
            name.clear();
            inName = true;
        } else if (inName && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-')) {
            name += c;
        } else if (!name.empty() || c != ' ') {
            // A space before a name is skipped; whatever else is no name character ends the name,
            // and the rest up to the next separator, such as "(>= 2.34)", is ignored.
            inName = false;
        }
    }
    return names;
}

// The packages that hold a shared library, by its file name.
std::set<std::string> packagesHolding(const std::string& library)
{
    std::set<std::string> packages;
    // The quotes keep the shell from expanding the asterisk, so that dpkg matches the pattern
    // against its own list of files.
    std::istringstream lines(runCommand("dpkg -S " + shellQuoted("*/" + library) + " 2>/dev/null").output);
    for (std::string line; std::getline(lines, line);) {
        // The separator is a colon with a space: in "libc6:amd64: /lib/libc.so.6" the colon before
        // the architecture has none, so the first cut leaves "libc6:amd64" and the second "libc6".
        const size_t colon = line.find(": ");
        if (colon == std::string::npos || fs::path(line.substr(colon + 2)).filename() != library)
            continue;
        std::string package = line.substr(0, colon);
        package = package.substr(0, package.find(':'));
        packages.insert(package);
    }
    return packages;
}

class PackageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running with an empty path.
    void SetUp() override { ASSERT_FALSE(deb.empty()) << "no single package in " << KAZAMI_PACKAGE_DIR; }

    std::string deb = onlyPackageIn(KAZAMI_PACKAGE_DIR);
};

TEST_F(PackageTest, HoldsEveryFileWhereXScreenSaverTheMenusAndManLookOwnedByRoot)
{
    const CommandResult listing = runCommand("dpkg-deb -c " + shellQuoted(deb));
    ASSERT_EQ(listing.status, 0) << listing.output;
    std::map<std::string, InstalledEntry> files;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        // Only a link's line goes on after the path, with "->" and its target; for other entries
        // the last two strings stay empty.
        std::string mode, owner, size, date, time, path, arrow, target;
        fields >> mode >> owner >> size >> date >> time >> path >> arrow >> target;
        SCOPED_TRACE(line);
        EXPECT_EQ(owner, "root/root");
        // Directories are held to this as well. It has to stop the test, since the cut further
        // down relies on the path being at least this long.
        ASSERT_EQ(path.rfind(std::string("./") + PackagePrefix, 0), 0u);
        if (mode[0] == 'd') {
            EXPECT_EQ(mode, "drwxr-xr-x");
            continue;
        }
        InstalledEntry entry;
        // Drops "./" and the prefix, 2 + 4 characters: "./usr/games/kazami" becomes
        // "games/kazami", the form the layout uses.
        entry.path = path.substr(2 + std::string(PackagePrefix).size());
        if (mode[0] == 'l') {
            entry.linkTarget = target;
        } else {
            // The owner's execute bit picks which of the two permitted modes the whole string must
            // then equal.
            entry.executable = mode[3] == 'x';
            EXPECT_EQ(mode, entry.executable ? "-rwxr-xr-x" : "-rw-r--r--");
        }
        files[entry.path] = entry;
    }
    EXPECT_TRUE(matchesLayout(files)) << listing.output;
}

// Depends names the package of every library the program is linked with,
// which is what dpkg-shlibdeps derives, and the two font packages, which no
// linker sees.
TEST_F(PackageTest, DependsOnThePackagesOfTheLinkedLibrariesAndTheFonts)
{
    const std::string depends = field(deb, "Depends");
    const std::set<std::string> names = packageNames(depends);
    for (const char* font : FontPackages)
        EXPECT_TRUE(names.count(font)) << font << " missing from " << depends;
    EXPECT_EQ(field(deb, "Recommends"), Recommended);

    testkit::TemporaryDirectory unpacked;
    ASSERT_EQ(runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked.path())).status, 0);
    // Takes the layout's first entry for the program, so the order of that list matters here.
    const std::string program = unpacked.path() + "/" + PackagePrefix + installedEntries().front().path;
    const CommandResult dynamic = runCommand("objdump -p " + shellQuoted(program));
    ASSERT_EQ(dynamic.status, 0) << dynamic.output;
    // Counted so that output without a single NEEDED line fails instead of passing with nothing
    // checked.
    size_t libraries = 0;
    std::istringstream lines(dynamic.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tag;
        std::string library;
        fields >> tag >> library;
        if (tag != "NEEDED")
            continue;
        SCOPED_TRACE(library);
        ++libraries;
        const std::set<std::string> holders = packagesHolding(library);
        ASSERT_FALSE(holders.empty()) << "no package holds it";
        // Several packages may hold a file of the same name; one of them in Depends is enough.
        bool named = false;
        for (const std::string& holder : holders)
            named = named || names.count(holder) > 0;
        EXPECT_TRUE(named) << "none of its packages is in " << depends;
    }
    EXPECT_GT(libraries, 0u) << dynamic.output;
}

// Lintian's remarks are shown too: the ones on hardening, only remarks to
// lintian, say that the program was built without the protections Debian
// builds its packages with.
TEST_F(PackageTest, LintianFindsNoErrorOrWarningAndTheProgramIsHardened)
{
    const CommandResult lintian = runCommand("lintian --fail-on error,warning -I " + shellQuoted(deb) + " 2>&1");
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    // Two checks for each mark, because the first line of the output has no newline before it.
    for (const std::string mark : {"E: ", "W: "}) {
        EXPECT_EQ(lintian.output.find("\n" + mark), std::string::npos) << lintian.output;
        EXPECT_NE(lintian.output.rfind(mark, 0), 0u) << lintian.output;
    }
    // A copy, so that the failure message still shows the full output.
    std::string hardening = lintian.output;
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized build leaves the checked functions to the sanitizer's own.
    const std::string sanitizers = " hardening-no-fortify-functions ";
    if (const size_t at = hardening.find(sanitizers); at != std::string::npos)
        hardening.erase(at, sanitizers.size());
#endif
    EXPECT_EQ(hardening.find(" hardening-"), std::string::npos) << lintian.output;
}

// Software centres read the AppStream metadata together with the menu entry it
// names: the validator, looking at the unpacked tree as a software centre
// looks at the system, finds no fault in either (the component's id under
// the reserved domain "example" is worth only a remark), the entry it
// launches plays the show, and the licence is the one the copyright file
// gives.
TEST_F(PackageTest, TheAppStreamMetadataIsValidAndLaunchesTheShowsMenuEntry)
{
    testkit::TemporaryDirectory unpacked;
    ASSERT_EQ(runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked.path())).status, 0);
    const CommandResult validation =
        runCommand("appstreamcli validate-tree --no-net " + shellQuoted(unpacked.path()) + " 2>&1");
    EXPECT_EQ(validation.status, 0) << validation.output;
    for (const std::string mark : {"E: ", "W: "})
        EXPECT_EQ(validation.output.find(mark), std::string::npos) << validation.output;

    const std::string root = unpacked.path() + "/" + PackagePrefix;
    const std::string metainfo = root + MetainfoPath;
    // XPath's string() yields an empty string for an element that is not there, which is why the
    // checks below test for emptiness.
    const auto text = [&metainfo](const std::string& path) {
        std::string value =
            runCommand("xmllint --xpath " + shellQuoted("string(" + path + ")") + " " + shellQuoted(metainfo) + " 2>&1")
                .output;
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    };
    const std::string launched = text("/component/launchable[@type='desktop-id']");
    ASSERT_FALSE(launched.empty()) << readFile(metainfo);
    // The newlines at both ends make this match a whole line, with no further arguments after /s.
    EXPECT_NE(
        readFile(root + "share/applications/" + launched).find("\nExec=/usr/libexec/xscreensaver/kazami.scr /s\n"),
        std::string::npos)
        << launched;
    EXPECT_FALSE(text("/component/summary").empty());
    EXPECT_FALSE(text("/component/description").empty());
    EXPECT_FALSE(text("/component/metadata_license").empty());
    const std::string copyright = readFile(root + "share/doc/kazami/copyright");
    const std::string licenceField = "\nLicense: ";
    const size_t licence = copyright.find(licenceField);
    ASSERT_NE(licence, std::string::npos) << copyright;
    const size_t nameStart = licence + licenceField.size();
    EXPECT_EQ(text("/component/project_license"),
              "LicenseRef-" + copyright.substr(nameStart, copyright.find('\n', nameStart) - nameStart));
}

// The hack as xscreensaver runs it, by its name without a dot, from a copy of
// the package unpacked where nothing else of the build is.
TEST_F(PackageTest, TheUnpackedHackDrawsTheShowInItsHostsWindow)
{
    testkit::TemporaryDirectory unpacked;
    ASSERT_EQ(runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked.path())).status, 0);
    const std::string root = unpacked.path() + "/" + PackagePrefix;
    for (const DesktopEntry& entry : desktopEntries()) {
        SCOPED_TRACE(entry.path);
        // The entries name the installed place under /usr, not the temporary folder the tree is
        // unpacked in.
        EXPECT_NE(readFile(root + entry.path).find("\nExec=/" + std::string(PackagePrefix) + entry.command + "\n"),
                  std::string::npos);
    }

    // Locals are destroyed in reverse order, so the saver goes before the client and the server it
    // is connected to, and before the folder it runs from.
    e2e::XvfbServer server({"1024x768"});
    ASSERT_TRUE(server.running());
    e2e::XClient client(server.display());
    ASSERT_TRUE(client.connected());
    // Lies off the screen's corner and wholly inside it: 100 + 800 is below 1024 and 50 + 600
    // below 768.
    const e2e::PixelRect host{100, 50, 800, 600};
    const std::uint32_t window = client.createWindow(host, HostColour);
    // The window has to exist by now, as its id is handed over in the environment at the start.
    e2e::HostedSaver saver(server.display(), {"--root"}, {{"XSCREENSAVER_WINDOW", e2e::hexWindowId(window)}},
                           root + "libexec/xscreensaver/kazami");

    const e2e::Snapshot shot = e2e::waitForDrawing(client, host, HostColour, DrawTimeoutMs);
    // The hack must paint the whole window, also the part around the stage.
    ASSERT_EQ(shot.countOf(host, HostColour), 0) << saver.process().standardError();
    const auto lit = shot.litBounds(host);
    ASSERT_TRUE(lit);
    // The stage is centred in the host: one 640 wide would start at 100 + (800 - 640) / 2 = 180.
    // The lit pixels need only stay within it, not fill it.
    const e2e::PixelRect stage{host.x + (host.width - StageWidth) / 2, host.y + (host.height - StageHeight) / 2,
                               StageWidth, StageHeight};
    EXPECT_GE(lit->x, stage.x);
    EXPECT_GE(lit->y, stage.y);
    EXPECT_LE(lit->right(), stage.right());
    EXPECT_LE(lit->bottom(), stage.bottom());

    // The process must end by the signal itself; an ordinary exit, even with status 0, does not
    // count.
    saver.process().signal(SIGTERM);
    EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), e2e::endedBy(SIGTERM)) << saver.process().standardError();
}

} // namespace
} // namespace kazami::installtest
