/*
 * Copies a design record into a control through its setters, the overload chosen by the argument
 * types; a property the record has no field for, such as a button's colours, is not touched here.
 */
#include "dialogs/ControlDesign.h"

namespace kazami {

void ApplyDesign(forms::Label& label, const LabelDesign& design)
{
    label.setRect(design.rect);
    label.setFont(design.font);
    label.setForeColor(design.foreColor);
    label.setBackColor(design.backColor);
    label.setAlignment(design.alignment);
    label.setTabIndex(design.tabIndex);
    label.setCaption(design.caption);
    // Visibility comes last, once place, font, colours and caption hold their design values.
    label.setVisible(design.visible);
}

void ApplyDesign(forms::CommandButton& button, const ButtonDesign& design)
{
    button.setRect(design.rect);
    button.setFont(design.font);
    button.setTabIndex(design.tabIndex);
    button.setCancel(design.cancel);
    button.setCaption(design.caption);
}

void ApplyDesign(forms::TextBox& box, const TextBoxDesign& design)
{
    box.setRect(design.rect);
    box.setFont(design.font);
    box.setBackColor(design.backColor);
    box.setMultiLine(design.multiLine);
    box.setScrollBars(design.scrollBars);
    box.setTabIndex(design.tabIndex);
    box.setLocked(design.locked);
    // The text goes in after the font, line mode and scroll bars, and also after the lock when the
    // design sets one.
    box.setText(design.text);
}

} // namespace kazami
