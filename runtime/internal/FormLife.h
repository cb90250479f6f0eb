#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <memory>

namespace forms {

class Control;
class Form;

// What the forms' registry hears of each form's life, as the form tells it:
// the form knows the registry by this alone, and the registry knows of a
// form only what the form hands it here. The registry is made with the
// first form that asks and goes with the loop.
class FormLife {
public:
    // What the registry may do with a form it holds, given by the form.
    struct Handling {
        // Takes the form out of the slot that owns it, for the registry to destroy.
        std::unique_ptr<Control> (*release)(Form& form);
        // Takes the form's window out of the topmost band, if it is there.
        void (*leaveTopmost)(Form& form);
    };

    // The registry of the running loop, made on first use. A forms program
    // has one set of forms, made by its own code with nothing to hand them:
    // each form finds the registry here.
    static FormLife& current();
    // The registry, or null when none was made or the loop has gone.
    static FormLife* existing();

    // Returns the new form's window handle.
    virtual std::int16_t formCreated(Form* form, Handling handling) = 0;
    virtual void formDestroyed(Form* form) = 0;
    virtual void formLoaded(Form* form) = 0;
    virtual void formUnloaded(Form* form, std::unique_ptr<Control> released) = 0;

protected:
    ~FormLife() = default;
};

} // namespace forms
