#pragma once

#include "runtime/Form.h"
#include "runtime/Image.h"
#include "runtime/Label.h"
#include "runtime/PictureBox.h"

namespace kazami::test {

// A box with an image and, made after it, a label: the smallest stage that
// the X server draws with both a painted picture and a window above it.
class StageForm : public forms::FormOf<StageForm> {
public:
    StageForm();

    forms::PictureBox box;
    forms::Image image;
    forms::Label label;
};

} // namespace kazami::test
