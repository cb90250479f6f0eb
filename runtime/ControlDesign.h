#pragma once

#include "Color.h"
#include "CommandButton.h"
#include "Font.h"
#include "Image.h"
#include "Label.h"
#include "Rect.h"
#include "TextBox.h"

namespace forms {

// The design values of a form's controls, as its layout table gives them,
// written with the fields named:
//
//     {.caption = "OK", .rect = {3120, 2040, 2895, 495}, .font = ButtonFont, .tabIndex = 3}
//
// A field left out takes the control's own default. ApplyDesign is the one
// place that gives a control its design values when the form creates it.

struct ImageDesign {
    Rect rect;
    // The resource the picture is loaded from; the picture sets the real size.
    const char* picture = nullptr;
    bool visible = true;
};

struct LabelDesign {
    const char* caption = "";
    Rect rect;
    Font font;
    Color foreColor = SystemWindowText;
    Color backColor = LightGrey;
    Alignment alignment = Alignment::Left;
    // The label's size follows its caption.
    bool autoSize = false;
    int tabIndex = 0;
    bool visible = true;
};

struct ButtonDesign {
    const char* caption = "";
    Rect rect;
    Font font;
    int tabIndex = 0;
    // Escape anywhere on the form clicks a Cancel button.
    bool cancel = false;
};

struct TextBoxDesign {
    const char* text = "";
    Rect rect;
    Font font;
    Color backColor = White;
    bool multiLine = false;
    ScrollBars scrollBars = ScrollBars::None;
    int tabIndex = 0;
    // A locked box can be read, scrolled and selected but not edited.
    bool locked = false;
};

void ApplyDesign(Image& image, const ImageDesign& design);
void ApplyDesign(Label& label, const LabelDesign& design);
void ApplyDesign(CommandButton& button, const ButtonDesign& design);
void ApplyDesign(TextBox& box, const TextBoxDesign& design);

} // namespace forms
