/*
 * Keeps one process-wide record of this copy, which enter fills, elect may turn into an outvoted
 * one, handle and usage read, and leave empties. Enter has to come first: without a registry elect
 * does nothing, and while the name is empty handle and usage give 0. A hosted copy has a name but
 * no registry, so it joins no election.
 */
#include "internal/RunningCopy.h"

#include "internal/LaunchEnvironment.h"
#include "internal/ModuleRegistry.h"
#include "internal/Strings.h"
#include "internal/WindowSystem.h"
#include "internal/x11/DisplayElection.h"

#include <cstdlib>
#include <memory>

namespace forms {
namespace {

constexpr std::int16_t ThisModule = 1;

struct Module {
    std::string name;
    std::unique_ptr<ModuleRegistry> registry;
    ModuleCopy copy = ModuleCopy::FullScreen;
    std::unique_ptr<DisplayElection> election;
};

Module& module()
{
    static Module m;
    return m;
}

} // namespace

bool RunningCopy::enter(const std::string& moduleName, const std::string& directory, std::string* problem,
                        ModuleCopy copy, const LaunchEnvironment& launch)
{
    Module& m = module();
    m.name = lowerCase(moduleName);
    m.election.reset();
    m.registry.reset();
    m.copy = copy;
    if (copy == ModuleCopy::Hosted)
        return true;
    const WindowSystem::Environment environment = launch.windowSystem();
    const char* runtimeDirectory = LaunchEnvironment::text(launch.runtimeDirectory);
    m.registry = std::make_unique<ModuleRegistry>(
        directory.empty() ? ModuleRegistry::directoryFor(m.name, environment, runtimeDirectory) : directory,
        ModuleRegistry::displayKey(environment, runtimeDirectory));
    const ModuleRegistry::Role role =
        copy == ModuleCopy::Dialog ? ModuleRegistry::Role::Dialog : ModuleRegistry::Role::FullScreen;
    const bool registered = m.registry->registerCopy(role);
    // The registry stays after a failure, so usage can still count the other copies.
    if (!registered && problem)
        *problem = m.registry->problem();
    return registered;
}

void RunningCopy::elect(XConnections* connections)
{
    Module& m = module();
    // A copy outvoted in the directory has no show left to defend, and an election already held is
    // kept.
    if (m.copy != ModuleCopy::FullScreen || !m.registry || m.registry->outvoted() || m.election)
        return;
    if (!DisplayElection::available(connections))
        return;
    m.election = std::make_unique<DisplayElection>(*connections, DisplayElection::showSelection(m.name));
    if (m.election->outcome() == DisplayElection::Outcome::Outvoted)
        m.registry->outvote();
}

void RunningCopy::leave()
{
    // ProgramExit ends in _Exit, which runs no static destructors, so both objects must be
    // destroyed here.
    module().election.reset();
    module().registry.reset();
    module().name.clear();
}

std::int16_t RunningCopy::handle(const std::string& moduleName)
{
    const Module& m = module();
    // The stored name is lower case already; the empty check stops an empty argument from matching
    // after leave.
    return (!m.name.empty() && lowerCase(moduleName) == m.name) ? ThisModule : 0;
}

std::int16_t RunningCopy::usage(std::int16_t hModule)
{
    const Module& m = module();
    if (hModule != ThisModule || m.name.empty())
        return 0;
    // A hosted copy is the host's to manage, and sees only itself.
    if (!m.registry)
        return 1;
    // A copy that could not register is running all the same.
    const int unregisteredSelf = m.registry->registered() ? 0 : 1;
    // If usageCount gives 2 and this copy failed to register, the result is 3.
    return static_cast<std::int16_t>(m.registry->usageCount() + unregisteredSelf);
}

} // namespace forms
