#pragma once

#include "runtime/Form.h"

namespace kazami {

// The about dialog.
class Form2 : public forms::FormOf<Form2> {
public:
    Form2();
};

} // namespace kazami
