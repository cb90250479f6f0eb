#include "SystemRoutines.h"

#include "Application.h"
#include "Form.h"
#include "internal/FormRegistry.h"
#include "internal/ModuleRegistry.h"
#include "internal/WindowSystem.h"

#include <QWidget>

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

bool RegisterModule(const std::string& moduleName, const std::string& directory, std::string* problem, ModuleCopy copy)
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

void UnregisterModule()
{
    module().registry.reset();
    module().name.clear();
}

std::int16_t GetModuleHandle(const std::string& moduleName)
{
    const Module& m = module();
    return (!m.name.empty() && lowerCase(moduleName) == m.name) ? ThisModule : 0;
}

std::int16_t GetModuleUsage(std::int16_t hModule)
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

std::int16_t SetWindowPos(std::int16_t hWnd, std::int16_t hWndInsertAfter, std::int16_t X, std::int16_t Y,
                          std::int16_t cx, std::int16_t cy, std::int16_t wFlags)
{
    FormRegistry* registry = FormRegistry::existing();
    Form* form = registry ? registry->formByHandle(hWnd) : nullptr;
    if (!form)
        return 0;
    if (hWndInsertAfter == HWND_TOPMOST)
        form->setTopmost(true);
    else if (hWndInsertAfter == HWND_NOTOPMOST)
        form->setTopmost(false);
    QWidget* window = form->nativeWidget();
    if (!(wFlags & SWP_NOMOVE))
        window->move(X, Y);
    if (!(wFlags & SWP_NOSIZE))
        window->resize(cx, cy);
    return 1;
}

// ShowCursor's hold on the pointer display count.
class SystemRoutine {
public:
    static int showPointer(bool show)
    {
        return Application::current().adjustPointerDisplayCount(show ? 1 : -1, Application::PointerCountKey());
    }
};

std::int16_t ShowCursor(std::int16_t bShow)
{
    return static_cast<std::int16_t>(SystemRoutine::showPointer(bShow != 0));
}

} // namespace forms
