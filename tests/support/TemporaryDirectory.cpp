/*
 * Makes a uniquely named directory under /tmp, lists its entries and deletes it with its contents,
 * all through the path the constructor stores.
 */
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kazami::testkit {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix)
{
    // mkdtemp replaces the six trailing X characters in place, so it needs a writable string,
    // which then holds the real name.
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // With an error code a failed removal is reported there instead of thrown; an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryDirectory::entries() const
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace kazami::testkit
