/*
 * Makes a uniquely named directory under /tmp, lists it, and removes the whole tree on
 * destruction. A failed creation throws, so the destructor never runs without a path.
 */
#include "TempDirectory.h"

#include <dirent.h>
#include <ftw.h>
#include <stdexcept>
#include <unistd.h>

namespace kazami::faults {
namespace {

constexpr int OpenDescriptors = 16;

int removeEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

} // namespace

TempDirectory::TempDirectory(const std::string& prefix)
{
    // mkdtemp overwrites the six X's in place, so the string holds the real path afterwards.
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

// FTW_DEPTH visits contents before their directory, which remove() needs empty; FTW_PHYS removes
// symbolic links without following them.
TempDirectory::~TempDirectory() { nftw(path_.c_str(), removeEntry, OpenDescriptors, FTW_DEPTH | FTW_PHYS); }

std::vector<std::string> TempDirectory::entries() const
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

} // namespace kazami::faults
