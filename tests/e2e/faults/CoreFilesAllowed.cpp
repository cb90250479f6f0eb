/*
 * Raises the soft core-size limit to the hard one on construction and restores both on
 * destruction.
 */
#include "CoreFilesAllowed.h"

namespace kazami::faults {

CoreFilesAllowed::CoreFilesAllowed()
{
    getrlimit(RLIMIT_CORE, &saved_);
    rlimit allowed = saved_;
    allowed.rlim_cur = allowed.rlim_max;
    setrlimit(RLIMIT_CORE, &allowed);
}

CoreFilesAllowed::~CoreFilesAllowed() { setrlimit(RLIMIT_CORE, &saved_); }

} // namespace kazami::faults
