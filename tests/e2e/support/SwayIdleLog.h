#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace kazami::e2e {

// The statuses of the commands swayidle has seen end, in order, as its
// debug output (-d) writes them on standard error.
inline std::vector<int> swayidleExitStatuses(const std::string& log)
{
    const std::string mark = "Process exit status: ";
    std::vector<int> statuses;
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        statuses.push_back(std::atoi(log.c_str() + at + mark.size()));
    return statuses;
}

} // namespace kazami::e2e
