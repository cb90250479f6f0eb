#include "internal/FormRegistry.h"

#include "Control.h"
#include "internal/DesktopCover.h"
#include "internal/RunTimeKeys.h"

#include <algorithm>

namespace forms {
namespace {

FormRegistry* currentRegistry = nullptr;

} // namespace

FormRegistry& FormRegistry::current()
{
    if (!currentRegistry) {
        auto* registry = new FormRegistry;
        Application::current().setClient(std::unique_ptr<Client>(registry), RunTimeKeys::key());
    }
    return *currentRegistry;
}

FormRegistry* FormRegistry::existing() { return currentRegistry; }

FormLife& FormLife::current() { return FormRegistry::current(); }

FormLife* FormLife::existing() { return FormRegistry::existing(); }

FormRegistry::FormRegistry() { currentRegistry = this; }

FormRegistry::~FormRegistry()
{
    // Forms still loaded when the run time goes are destroyed without events.
    while (!forms_.empty()) {
        const Entry entry = forms_.back();
        std::unique_ptr<Control> owned = entry.handling.release(*entry.form);
        if (!owned)
            forms_.pop_back();
    }
    unloaded_.clear();
    currentRegistry = nullptr;
}

std::int16_t FormRegistry::formCreated(Form* form, Handling handling)
{
    forms_.push_back(Entry{form, nextHandle_, handling});
    return nextHandle_++;
}

void FormRegistry::formDestroyed(Form* form)
{
    forms_.erase(
        std::remove_if(forms_.begin(), forms_.end(), [form](const Entry& entry) { return entry.form == form; }),
        forms_.end());
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), form), loaded_.end());
}

void FormRegistry::formLoaded(Form* form)
{
    if (std::find(loaded_.begin(), loaded_.end(), form) == loaded_.end())
        loaded_.push_back(form);
    formsLoadedOnce_ = true;
}

void FormRegistry::formUnloaded(Form* form, std::unique_ptr<Control> released)
{
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), form), loaded_.end());
    // The form may be running one of its own procedures; it is destroyed
    // only once control is back in the outer loop.
    if (released)
        unloaded_.push_back(std::move(released));
}

Form* FormRegistry::formByHandle(std::int16_t handle) const
{
    for (const Entry& entry : forms_) {
        if (entry.handle == handle)
            return entry.form;
    }
    return nullptr;
}

void FormRegistry::betweenRounds() { unloaded_.clear(); }

void FormRegistry::restoreDesktop()
{
    DesktopCover::restorePointer();
    if (!currentRegistry)
        return;
    for (const Entry& entry : currentRegistry->forms_)
        entry.handling.leaveTopmost(*entry.form);
}

void FormRegistry::beforeWaiting()
{
    // Program code that waits (a tick wait, a scene, a modal Show) once its
    // last form is gone would wait for ever, unseen, still counted as a
    // running copy: nothing is left that could end it. The program ends
    // here instead, as its own quit path would.
    if (!formsLoadedOnce_ || !loaded_.empty())
        return;
    restoreDesktop();
    Application::current().end(0);
}

} // namespace forms
