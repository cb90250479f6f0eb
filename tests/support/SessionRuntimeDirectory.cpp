/*
 * Fills in XDG_RUNTIME_DIR only where the environment lacks it, with directory_ recording whether
 * the destructor has anything to undo.
 */
#include "SessionRuntimeDirectory.h"

#include <cstdlib>

namespace kazami::testkit {
namespace {

constexpr const char* RuntimeDirectoryVariable = "XDG_RUNTIME_DIR";

} // namespace

SessionRuntimeDirectory::SessionRuntimeDirectory()
{
    // Set but empty counts as not given.
    if (const char* given = std::getenv(RuntimeDirectoryVariable); given && *given)
        return;
    directory_ = std::make_unique<TemporaryDirectory>("kazami-test-runtime");
    setenv(RuntimeDirectoryVariable, directory_->path().c_str(), 1);
}

SessionRuntimeDirectory::~SessionRuntimeDirectory()
{
    // The variable goes first; directory_ is removed only after this body.
    if (directory_)
        unsetenv(RuntimeDirectoryVariable);
}

} // namespace kazami::testkit
