#pragma once

#include "runtime/Form.h"
#include "runtime/Image.h"
#include "runtime/Label.h"
#include "runtime/PictureBox.h"

namespace kazami::test {

// A small form with one of each control the run time tests look at.
class TestForm : public forms::FormOf<TestForm> {
public:
    TestForm();

    forms::PictureBox box;
    forms::Image image;
    forms::Label label;
};

} // namespace kazami::test
