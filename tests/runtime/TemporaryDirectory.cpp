/*
 * Makes a uniquely named directory with mkdtemp and removes it with all its contents on
 * destruction, ignoring errors because a destructor must not throw.
 */
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kazami::test {

TemporaryDirectory::TemporaryDirectory()
{
    // A writable array, as mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kazami-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace kazami::test
