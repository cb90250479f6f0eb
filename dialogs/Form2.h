#pragma once

#include "runtime/CommandButton.h"
#include "runtime/Form.h"
#include "runtime/Image.h"
#include "runtime/Label.h"

#include <cstdint>

namespace kazami {

// The about dialog: the program's heading, title, version and author, a
// picture, "ＯＫ" that ends the program and two buttons that open the text
// viewer on one of its documents.
class Form2 : public forms::FormOf<Form2> {
public:
    Form2();

    // The controls, in their focus order.
    forms::Label Label1;
    forms::Label Label2;
    forms::Label Label3;
    forms::CommandButton Command1;
    forms::Label Label4;
    forms::Label Label5;
    forms::CommandButton Command2;
    forms::CommandButton Command3;
    forms::Label Label6;
    forms::Image Image1;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode);

private:
    // Opens the viewer on one document while the wait notice shows.
    void ShowDocument(std::int16_t selection);
};

} // namespace kazami
