#pragma once

#include "runtime/CommandButton.h"
#include "runtime/Form.h"
#include "runtime/Label.h"
#include "runtime/TextBox.h"

#include <cstdint>

namespace kazami {

// The text viewer: one of the two documents, chosen by docSel, in a
// scrolling box that the reader cannot change, and "戻る" to go back.
class Form3 : public forms::FormOf<Form3> {
public:
    Form3();

    // The controls, in the order the layout creates them.
    forms::Label Label1;
    forms::TextBox Text1;
    forms::CommandButton Command1;

    void Form_Load();
    void Text1_KeyPress(std::int16_t& KeyAscii);
    void Command1_Click();
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode);
};

} // namespace kazami
