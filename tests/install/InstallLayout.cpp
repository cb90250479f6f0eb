/*
 * Keeps the tables of what an install should hold and checks a real directory tree against them.
 * Walking a tree gives a map keyed by relative path, with values of the same type as the table's
 * rows, so the comparison is a lookup in each direction. The tables are built on first use and
 * handed out by reference, so they stay valid between calls.
 */
#include "InstallLayout.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kazami::installtest {

const std::vector<InstalledEntry>& installedEntries()
{
    // Link targets are compared as text, so each is spelled as the link stores it: from games/,
    // "../libexec/xscreensaver/kazami.scr" leads to libexec/xscreensaver/kazami.scr under the
    // prefix.
    static const std::vector<InstalledEntry> entries = {
        {"libexec/xscreensaver/kazami.scr", "", true},
        {"libexec/xscreensaver/kazami", "kazami.scr", false},
        {"games/kazami", "../libexec/xscreensaver/kazami.scr", false},
        {"share/xscreensaver/config/kazami.xml", "", false},
        {"share/metainfo/example.c_seed_28e929a6.kazami.metainfo.xml", "", false},
        {"share/applications/kazami.desktop", "", false},
        {"share/applications/kazami-about.desktop", "", false},
        {"share/applications/screensavers/kazami.desktop", "", false},
        {"share/icons/hicolor/16x16/apps/kazami.png", "", false},
        {"share/icons/hicolor/22x22/apps/kazami.png", "", false},
        {"share/icons/hicolor/24x24/apps/kazami.png", "", false},
        {"share/icons/hicolor/32x32/apps/kazami.png", "", false},
        {"share/icons/hicolor/48x48/apps/kazami.png", "", false},
        {"share/icons/hicolor/64x64/apps/kazami.png", "", false},
        {"share/icons/hicolor/128x128/apps/kazami.png", "", false},
        {"share/icons/hicolor/256x256/apps/kazami.png", "", false},
        {"share/icons/hicolor/scalable/apps/kazami.svg", "", false},
        {"share/man/man6/kazami.scr.6.gz", "", false},
        {"share/man/man6/kazami.6.gz", "kazami.scr.6.gz", false},
        {"share/doc/kazami/copyright", "", false},
        {"share/doc/kazami/changelog.gz", "", false},
    };
    return entries;
}

const std::vector<DesktopEntry>& desktopEntries()
{
    static const std::vector<DesktopEntry> entries = {
        {"share/applications/kazami.desktop", "libexec/xscreensaver/kazami.scr /s"},
        {"share/applications/kazami-about.desktop", "libexec/xscreensaver/kazami.scr /c"},
        {"share/applications/screensavers/kazami.desktop", "libexec/xscreensaver/kazami.scr --root",
         "does not contain a registered main category", true},
    };
    return entries;
}

std::set<std::string> installedPaths()
{
    std::set<std::string> paths;
    for (const InstalledEntry& entry : installedEntries())
        paths.insert(entry.path);
    return paths;
}

::testing::AssertionResult matchesLayout(const std::map<std::string, InstalledEntry>& found)
{
    std::string differences;
    // Each expected entry adds at most one line: a wrong link target hides a wrong executable bit.
    for (const InstalledEntry& entry : installedEntries()) {
        const auto it = found.find(entry.path);
        if (it == found.end())
            differences += "\n  missing: " + entry.path;
        else if (it->second.linkTarget != entry.linkTarget)
            differences +=
                "\n  " + entry.path + " links to \"" + it->second.linkTarget + "\", not \"" + entry.linkTarget + "\"";
        else if (it->second.executable != entry.executable)
            differences += "\n  " + entry.path + (entry.executable ? " is not executable" : " is executable");
    }
    const std::set<std::string> expected = installedPaths();
    // The first pass can't see extra files, so this one looks from the found side.
    for (const auto& [path, entry] : found) {
        if (!expected.count(path))
            differences += "\n  not expected: " + path;
    }
    if (differences.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from the layout:" << differences;
}

std::map<std::string, InstalledEntry> listTree(const std::string& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, InstalledEntry> tree;
    std::error_code error;
    // A root that can't be opened gives an empty map, and an error on the way ends the walk with
    // what was gathered so far.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // The status of the link itself: following it would drop links to folders and lose the
        // targets of the others.
        const fs::file_status status = it->symlink_status();
        if (fs::is_directory(status))
            continue;
        InstalledEntry entry;
        entry.path = it->path().lexically_relative(root).string();
        // Links keep `executable` false, as in the table; their own mode bits on Linux would read
        // as executable.
        if (fs::is_symlink(status))
            entry.linkTarget = fs::read_symlink(it->path()).string();
        else
            entry.executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        tree[entry.path] = entry;
    }
    return tree;
}

std::string onlyPackageIn(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ignored;
    // With the error code, a missing folder gives an empty range instead of an exception, and so
    // an empty result.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.path().extension() == ".deb")
            found.push_back(entry.path().string());
    }
    // Two packages side by side also give an empty string, since directory order is unspecified
    // and picking the first would be arbitrary.
    return found.size() == 1 ? found.front() : "";
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // A file that can't be opened reads as an empty string, just like an empty file.
    text << file.rdbuf();
    return text.str();
}

} // namespace kazami::installtest
