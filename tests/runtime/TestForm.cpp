/*
 * Builds the test form; box is constructed first because image and label are its children.
 */
#include "TestForm.h"

namespace kazami::test {

TestForm::TestForm()
    : FormOf<TestForm>("TestForm")
    , box(*this, "box")
    , image(box, "image")
    , label(box, "label")
{
}

} // namespace kazami::test
