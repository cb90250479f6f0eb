/*
 * Constructs the box on the form, then the image and label inside the box.
 */
#include "StageForm.h"

namespace kazami::test {

StageForm::StageForm()
    : FormOf<StageForm>("StageForm")
    , box(*this, "box")
    , image(box, "image")
    , label(box, "label")
{
}

} // namespace kazami::test
