#include "internal/FormRegistry.h"

#include "Form.h"
#include "internal/DesktopCover.h"

#include <algorithm>

namespace forms {
namespace {

FormRegistry* currentRegistry = nullptr;

} // namespace

FormRegistry& FormRegistry::current()
{
    if (!currentRegistry) {
        auto* registry = new FormRegistry;
        Application::current().setClient(std::unique_ptr<Client>(registry), Application::ClientKey());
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
        Form* form = forms_.back();
        std::unique_ptr<Form> owned = form->release();
        if (!owned)
            forms_.pop_back();
    }
    unloaded_.clear();
    currentRegistry = nullptr;
}

std::int16_t FormRegistry::formCreated(Form* form)
{
    forms_.push_back(form);
    return nextHandle_++;
}

void FormRegistry::formDestroyed(Form* form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), form), loaded_.end());
}

void FormRegistry::formLoaded(Form* form)
{
    if (std::find(loaded_.begin(), loaded_.end(), form) == loaded_.end())
        loaded_.push_back(form);
    formsLoadedOnce_ = true;
}

void FormRegistry::formUnloaded(Form* form, std::unique_ptr<Form> released)
{
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), form), loaded_.end());
    // The form may be running one of its own procedures; it is destroyed
    // only once control is back in the outer loop.
    if (released)
        unloaded_.push_back(std::move(released));
}

Form* FormRegistry::formByHandle(std::int16_t handle) const
{
    for (Form* form : forms_) {
        if (form->hWnd() == handle)
            return form;
    }
    return nullptr;
}

void FormRegistry::betweenRounds() { unloaded_.clear(); }

void FormRegistry::restoreDesktop()
{
    DesktopCover::restorePointer();
    if (!currentRegistry)
        return;
    for (Form* form : currentRegistry->forms_) {
        if (form->isTopmost())
            form->setTopmost(false);
    }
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
