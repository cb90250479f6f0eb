#pragma once

#include "runtime/Color.h"
#include "runtime/CommandButton.h"
#include "runtime/Font.h"
#include "runtime/Label.h"
#include "runtime/Rect.h"
#include "runtime/TextBox.h"

namespace kazami {

// The design values of the dialogs' controls, as the forms' layout tables
// give them, and the one place that gives a control its values at creation.
struct LabelDesign {
    const char* caption;
    forms::Rect rect;
    forms::Font font;
    forms::Color foreColor;
    forms::Color backColor;
    forms::Alignment alignment;
    int tabIndex;
    bool visible;
};

struct ButtonDesign {
    const char* caption;
    forms::Rect rect;
    forms::Font font;
    int tabIndex;
    // Escape anywhere on the form clicks a Cancel button.
    bool cancel;
};

struct TextBoxDesign {
    const char* text;
    forms::Rect rect;
    forms::Font font;
    forms::Color backColor;
    bool multiLine;
    forms::ScrollBars scrollBars;
    int tabIndex;
    // A locked box can be read, scrolled and selected but not edited.
    bool locked;
};

void ApplyDesign(forms::Label& label, const LabelDesign& design);
void ApplyDesign(forms::CommandButton& button, const ButtonDesign& design);
void ApplyDesign(forms::TextBox& box, const TextBoxDesign& design);

} // namespace kazami
