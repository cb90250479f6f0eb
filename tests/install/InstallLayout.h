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
struct DesktopEntry {
    std::string path;
    std::string command;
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

// The whole file.
std::string readFile(const std::string& path);

} // namespace kazami::installtest
