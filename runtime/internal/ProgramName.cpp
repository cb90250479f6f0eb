/*
 * Keeps one process-wide name, cut from the start-up path, with the toolkit's application name as
 * the fallback while it is empty.
 */
#include "internal/ProgramName.h"

#include <QCoreApplication>

namespace forms {
namespace {

std::string& name()
{
    static std::string value;
    return value;
}

} // namespace

void ProgramName::set(const std::string& programPath, const std::string& moduleName)
{
    // Without a slash, rfind gives npos and adding 1 wraps to 0, keeping the whole path;
    // "bin/kazami" gives "kazami", "bin/" gives the module name.
    const std::string lastPart = programPath.substr(programPath.rfind('/') + 1);
    name() = lastPart.empty() ? moduleName : lastPart;
}

std::string ProgramName::get() { return name().empty() ? QCoreApplication::applicationName().toStdString() : name(); }

} // namespace forms
