#include "dialogs/Form3.h"

#include "dialogs/DocumentSelection.h"
#include "runtime/ControlDesign.h"
#include "runtime/Resources.h"
#include "runtime/Screen.h"

#include <string>

namespace kazami {
namespace {

constexpr double ClientWidth = 9360;
constexpr double ClientHeight = 5265;

const forms::Font ViewerFont{.name = "ＭＳ 明朝", .size = 13.5};
const forms::Font HeadingFont{.name = "ＭＳ 明朝", .size = 13.5, .bold = true};
const forms::Font ButtonFont{.name = "ＭＳ 明朝", .size = 13.5, .bold = true};

const forms::LabelDesign Label1Design{.caption = "Label1",
                                      .rect = {120, 120, 5055, 375},
                                      .font = HeadingFont,
                                      .foreColor = forms::Black,
                                      .backColor = forms::LightGrey,
                                      .alignment = forms::Alignment::Left,
                                      .tabIndex = 2};
// The box comes first in the focus order, so the reader can scroll at once;
// it is locked, so neither typing nor pasting nor deleting changes the text.
const forms::TextBoxDesign Text1Design{.text = "Text1",
                                       .rect = {120, 600, 9135, 3975},
                                       .font = ViewerFont,
                                       .backColor = forms::LightGrey,
                                       .multiLine = true,
                                       .scrollBars = forms::ScrollBars::Vertical,
                                       .tabIndex = 0,
                                       .locked = true};
// Escape goes back as "戻る" does.
const forms::ButtonDesign Command1Design{
    .caption = "戻る", .rect = {7440, 4680, 1815, 495}, .font = ButtonFont, .tabIndex = 1, .cancel = true};

struct Document {
    const char* title;
    const char* resource;
};

// The introduction, then the copyright statement that every value of docSel
// but IntroductionDocument selects.
constexpr Document Documents[] = {
    {"このプログラムについて", "documents/introduction.txt"},
    {"著作権・再配布について", "documents/copyright.txt"},
};
constexpr int IntroductionRow = 0;
constexpr int CopyrightRow = 1;

constexpr std::int16_t CancelUnload = -1;

} // namespace

Form3::Form3()
    : FormOf<Form3>("Form3")
    , Label1(*this, "Label1")
    , Text1(*this, "Text1")
    , Command1(*this, "Command1")
{
    setBorderStyle(forms::BorderStyle::FixedDialog);
    setCaption("Form3");
    setBackColor(forms::LightGrey);
    setFont(ViewerFont);
    setClientSize(ClientWidth, ClientHeight);

    ApplyDesign(Label1, Label1Design);
    ApplyDesign(Text1, Text1Design);
    ApplyDesign(Command1, Command1Design);

    onLoad = [this] { Form_Load(); };
    Text1.onKeyPress = [this](std::int16_t& ascii) { Text1_KeyPress(ascii); };
    Command1.onClick = [this] { Command1_Click(); };
    onQueryUnload = [this](std::int16_t& cancel, std::int16_t mode) { Form_QueryUnload(cancel, mode); };
}

void Form3::Form_Load()
{
    const std::string crlf = "\r\n";

    setTop((forms::Screen::Height() - Height()) / 2);
    setLeft((forms::Screen::Width() - Width()) / 2);

    // Every line follows its own break: the box's first line is empty and
    // the last line ends the text.
    const Document& document = Documents[docSel == IntroductionDocument ? IntroductionRow : CopyrightRow];
    const std::string docTitle = document.title;
    std::string docText;
    for (const std::string& line : forms::LoadLines(document.resource)) {
        docText += crlf;
        docText += line;
    }
    Text1.setText(docText);

    setCaption(docTitle);
    Label1.setCaption(docTitle);
}

void Form3::Text1_KeyPress(std::int16_t& KeyAscii) { KeyAscii = 0; }

void Form3::Command1_Click() { Hide(); }

// Closing the viewer's window goes back to the dialog as "戻る" does: the
// viewer only hides, and the dialog unloads it.
void Form3::Form_QueryUnload(std::int16_t& Cancel, std::int16_t)
{
    Cancel = CancelUnload;
    Command1_Click();
}

} // namespace kazami
