/*
 * Hands a control its design values through the control's own setters, with one overload for each
 * kind of control. The order of the calls matters, because a later setter may replace what an
 * earlier one set, such as the size from the design rectangle.
 */
#include "ControlDesign.h"

#include "Picture.h"

namespace forms {

void ApplyDesign(Image& image, const ImageDesign& design)
{
    image.setRect(design.rect);
    // A null picture leaves the design rectangle as it is. A loaded one replaces its width and
    // height, so this has to come after setRect.
    if (design.picture)
        image.setPicture(LoadPicture(design.picture));
    image.setVisible(design.visible);
}

void ApplyDesign(Label& label, const LabelDesign& design)
{
    label.setRect(design.rect);
    label.setFont(design.font);
    label.setForeColor(design.foreColor);
    label.setBackColor(design.backColor);
    label.setAlignment(design.alignment);
    // Set before the caption, so that the caption gives the size.
    label.setAutoSize(design.autoSize);
    label.setTabIndex(design.tabIndex);
    label.setCaption(design.caption);
    label.setVisible(design.visible);
}

void ApplyDesign(CommandButton& button, const ButtonDesign& design)
{
    button.setRect(design.rect);
    button.setFont(design.font);
    button.setTabIndex(design.tabIndex);
    button.setCancel(design.cancel);
    button.setCaption(design.caption);
}

void ApplyDesign(TextBox& box, const TextBoxDesign& design)
{
    box.setRect(design.rect);
    box.setFont(design.font);
    box.setBackColor(design.backColor);
    box.setMultiLine(design.multiLine);
    box.setScrollBars(design.scrollBars);
    box.setTabIndex(design.tabIndex);
    box.setLocked(design.locked);
    box.setText(design.text);
}

} // namespace forms
