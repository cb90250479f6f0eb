#pragma once

#include <vector>

namespace forms {

class Control;
struct KeyPress;

// What a control needs of the form it lives on: to be counted among the
// form's controls while it exists, the form's controls in the order they
// were made, whether the form is loaded, which decides whether the
// control's events may still be delivered, and the form's order of keys
// for a key press that the control's surface reports.
class ControlOwner {
public:
    virtual void addControl(Control* control) = 0;
    virtual void removeControl(Control* control) = 0;
    virtual const std::vector<Control*>& controls() const = 0;
    virtual bool isLoaded() const = 0;
    // Returns whether the press was taken, so that the surface leaves it alone now.
    virtual bool routeKey(const KeyPress& press) = 0;

protected:
    ~ControlOwner() = default;
};

} // namespace forms
