/*
 * Enters a directory on construction and returns to the former one on destruction, if entering
 * succeeded; a failed entry shows only through entered().
 */
#include "WorkingDirectory.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kazami::faults {

WorkingDirectory::WorkingDirectory(const std::string& path)
{
    std::error_code error;
    previous_ = std::filesystem::current_path(error).string();
    if (error)
        return;
    std::filesystem::current_path(path, error);
    entered_ = !error;
}

WorkingDirectory::~WorkingDirectory()
{
    std::error_code error;
    // With nothing entered, error stays clear and no message is printed.
    if (entered_)
        std::filesystem::current_path(previous_, error);
    if (error)
        std::fprintf(stderr, "cannot go back to %s: %s\n", previous_.c_str(), error.message().c_str());
}

} // namespace kazami::faults
