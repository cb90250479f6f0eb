#pragma once

#include "internal/RunTimeOnly.h"

#include <string>

namespace forms {

// The toolkit looks into the user's runtime directory as it starts (for a
// sandbox's marker file). Where XDG_RUNTIME_DIR names none, as when a host
// starts its savers in a bare environment, it makes /tmp/runtime-<user> of
// its own, says so on standard error, and leaves it there for good. So the
// program gives it a private directory instead, for as long as the process
// runs, and removes it on the way out.
class ToolkitRuntimeDirectory {
public:
    // Makes a private directory (this user's, mode 0700) under
    // `temporaryFolder` (TMPDIR) or /tmp, named after `moduleName`, for the
    // start-up to name in XDG_RUNTIME_DIR where that is unset or empty, before
    // the toolkit starts. Returns its path, or nothing when it cannot be made.
    static std::string make(const std::string& moduleName, const char* temporaryFolder);
    // Removes the directory that provide made, when it made one and nothing
    // has been put in it. Safe in a signal handler, and more than once.
    static void remove();
};

} // namespace forms
