#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <memory>

namespace forms {

class Form;

// What the forms' registry hears of each form's life, as the form tells it:
// the form knows the registry by this alone. The registry is made with the
// first form that asks and goes with the loop.
class FormLife {
public:
    // The registry of the running loop, made on first use.
    static FormLife& current();
    // The registry, or null when none was made or the loop has gone.
    static FormLife* existing();

    // Returns the new form's window handle.
    virtual std::int16_t formCreated(Form* form) = 0;
    virtual void formDestroyed(Form* form) = 0;
    virtual void formLoaded(Form* form) = 0;
    virtual void formUnloaded(Form* form, std::unique_ptr<Form> released) = 0;

protected:
    ~FormLife() = default;
};

} // namespace forms
