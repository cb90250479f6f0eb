#include "internal/RunningCopy.h"

#include "internal/ModuleRegistry.h"
#include "internal/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace forms {
namespace {

constexpr std::int16_t ThisModule = 1;

struct Module {
    std::string name;
    std::unique_ptr<ModuleRegistry> registry;
};

Module& module()
{
    static Module m;
    return m;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool RunningCopy::enter(const std::string& moduleName, const std::string& directory, std::string* problem,
                        ModuleCopy copy)
{
    Module& m = module();
    m.name = lowerCase(moduleName);
    m.registry.reset();
    if (copy == ModuleCopy::Hosted)
        return true;
    m.registry = std::make_unique<ModuleRegistry>(
        directory.empty() ? ModuleRegistry::defaultDirectory(m.name) : directory,
        ModuleRegistry::displayKey(WindowSystem::fromProcess(), std::getenv("XDG_RUNTIME_DIR")));
    const ModuleRegistry::Role role =
        copy == ModuleCopy::Dialog ? ModuleRegistry::Role::Dialog : ModuleRegistry::Role::FullScreen;
    const bool registered = m.registry->registerCopy(role);
    if (!registered && problem)
        *problem = m.registry->problem();
    return registered;
}

void RunningCopy::leave()
{
    module().registry.reset();
    module().name.clear();
}

std::int16_t RunningCopy::handle(const std::string& moduleName)
{
    const Module& m = module();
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
    return static_cast<std::int16_t>(m.registry->usageCount() + unregisteredSelf);
}

} // namespace forms
