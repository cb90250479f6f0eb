#include "internal/ToolkitRuntimeDirectory.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace forms {
namespace {

constexpr const char* DefaultTemporaryFolder = "/tmp";
constexpr const char* NameTemplateEnd = ".runtime-XXXXXX";

// The path made, kept where removing it needs no allocation; empty when none.
char made[4096] = {};

} // namespace

std::string ToolkitRuntimeDirectory::make(const std::string& moduleName, const char* temporaryFolder)
{
    const char* folder = temporaryFolder;
    if (!folder || folder[0] != '/')
        folder = DefaultTemporaryFolder;
    std::string path = std::string(folder) + "/" + moduleName + NameTemplateEnd;
    if (path.size() >= sizeof made || !mkdtemp(path.data()))
        return {};
    std::memcpy(made, path.c_str(), path.size() + 1);
    // The toolkit may leave through exit(), past the program's own way out.
    static const bool removedAtExit = std::atexit(remove) == 0;
    (void)removedAtExit;
    return path;
}

void ToolkitRuntimeDirectory::remove()
{
    if (made[0] && rmdir(made) == 0)
        made[0] = '\0';
}

} // namespace forms
