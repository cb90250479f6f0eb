#pragma once

#include "internal/RunTimeOnly.h"

#include "Application.h"
#include "internal/FormLife.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace forms {

class Control;
class Form;

// The forms of one run of the program: each form's window handle, which
// forms are loaded, and the unloaded ones waiting to be destroyed once the
// program's frames are left. It is what the run time's loop runs for: the
// loop goes on while a form is loaded, and a program that waits with no
// form left ends. Made with the first form, it goes with the loop, taking
// the forms still there with it, without their events.
class FormRegistry : public Application::Client, public FormLife {
public:
    // The registry of the running loop, made on first use.
    static FormRegistry& current();
    // The registry, or null when none was made or the loop has gone.
    static FormRegistry* existing();

    ~FormRegistry() override;

    std::int16_t formCreated(Form* form, Handling handling) override;
    void formDestroyed(Form* form) override;
    void formLoaded(Form* form) override;
    void formUnloaded(Form* form, std::unique_ptr<Control> released) override;
    Form* formByHandle(std::int16_t handle) const;

    // Gives the whole desktop back, as the program's own quit path does: the
    // pointer shown again and every form's window out of the topmost band.
    static void restoreDesktop();
    int loadedFormCount() const { return static_cast<int>(loaded_.size()); }

    bool keepsRunning() const override { return !loaded_.empty(); }
    void beforeWaiting() override;
    void betweenRounds() override;

private:
    struct Entry {
        Form* form = nullptr;
        std::int16_t handle = 0;
        Handling handling;
    };

    FormRegistry();

    std::vector<Entry> forms_;
    std::vector<Form*> loaded_;
    std::vector<std::unique_ptr<Control>> unloaded_;
    std::int16_t nextHandle_ = 1;
    bool formsLoadedOnce_ = false;
};

} // namespace forms
