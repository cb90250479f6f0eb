#pragma once

#include <vector>

namespace forms {

class Control;

// What a control needs of the form it lives on: to be counted among the
// form's controls while it exists, the form's controls in the order they
// were made, and whether the form is loaded, which decides whether the
// control's events may still be delivered.
class ControlOwner {
public:
    virtual void addControl(Control* control) = 0;
    virtual void removeControl(Control* control) = 0;
    virtual const std::vector<Control*>& controls() const = 0;
    virtual bool isLoaded() const = 0;

protected:
    ~ControlOwner() = default;
};

} // namespace forms
