#pragma once

#include "TemporaryDirectory.h"

#include <memory>

namespace kazami::testkit {

// A desktop session gives each user a runtime directory in XDG_RUNTIME_DIR;
// a build machine or a container often gives none. A test that starts the
// toolkit then gets one of these in its place, for as long as the test's
// process runs: without it the toolkit makes /tmp/runtime-<user> of its own
// and says so at every start, the build's listing of the tests included.
// What the test's children leave in it goes with it.
class SessionRuntimeDirectory {
public:
    SessionRuntimeDirectory();
    ~SessionRuntimeDirectory();
    SessionRuntimeDirectory(const SessionRuntimeDirectory&) = delete;
    SessionRuntimeDirectory& operator=(const SessionRuntimeDirectory&) = delete;

private:
    std::unique_ptr<TemporaryDirectory> directory_;
};

} // namespace kazami::testkit
