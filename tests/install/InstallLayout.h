#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kazami::installtest {

// One file or link that an install puts under its prefix.
struct InstalledEntry {
    // Relative to the prefix.
    std::string path;
    // Empty for a file; what a symbolic link points to otherwise.
    std::string linkTarget;
    bool executable = false;
};

// Everything an install puts in place, whatever its prefix.
const std::vector<InstalledEntry>& installedEntries();

// The desktop entries and the command each starts, relative to the prefix.
// The two menu entries pass desktop-file-validate without a word; the theme
// entry that MATE's screen saver lists has the reserved category Screensaver
// and no main one, which the validator points out in a hint.
struct DesktopEntry {
    std::string path;
    std::string command;
    // Empty where the validator says nothing.
    std::string validatorHint = {};
    // Whether it names the program in TryExec too, so that a desktop lists
    // it only while the program is there.
    bool triesTheProgram = false;
};
const std::vector<DesktopEntry>& desktopEntries();

// What is under `root`, by path relative to it: every file and link, no
// folders. Links are not followed.
std::map<std::string, InstalledEntry> listTree(const std::string& root);

// The relative paths of installedEntries().
std::set<std::string> installedPaths();

// Whether `found` holds exactly the installed entries, each of its kind;
// the failure names every difference.
::testing::AssertionResult matchesLayout(const std::map<std::string, InstalledEntry>& found);

// The one Debian package in `folder`, or empty when there is none or more.
std::string onlyPackageIn(const std::string& folder);

// The whole file.
std::string readFile(const std::string& path);

} // namespace kazami::installtest
