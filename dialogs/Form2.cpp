#include "dialogs/Form2.h"

#include "dialogs/DocumentSelection.h"
#include "dialogs/Form3.h"
#include "runtime/Application.h"
#include "runtime/ControlDesign.h"
#include "runtime/Screen.h"

namespace kazami {
namespace {

using forms::Alignment;
using forms::ButtonDesign;
using forms::Font;
using forms::ImageDesign;
using forms::LabelDesign;

// The program's title, shown both in the window's caption and in Label2.
const char* const Title = "風見スクリーンセーバ";

constexpr double ClientWidth = 6075;
constexpr double ClientHeight = 3810;

const Font FormFont{.name = "ＭＳ 明朝", .size = 12};
// The heading, the title and the author's line are underlined as well as bold.
const Font HeadingFont{.name = "ＭＳ 明朝", .size = 18, .bold = true, .underline = true};
const Font TitleFont{.name = "ＭＳ 明朝", .size = 12, .bold = true, .underline = true};
const Font VersionFont{.name = "Times New Roman", .size = 13.5};
const Font AuthorFont{.name = "Times New Roman", .size = 12, .bold = true, .italic = true, .underline = true};
const Font NameFont{.name = "ＭＳ 明朝", .size = 13.5};
const Font NoticeFont{.name = "ＭＳ 明朝", .size = 12, .bold = true};
const Font ButtonFont{.name = "ＭＳ 明朝", .size = 13.5, .bold = true};

struct LabelRow {
    forms::Label Form2::*control;
    LabelDesign design;
};

// The right-aligned labels all end at 5895 twips. Label6 is the wait notice,
// shown only while the viewer is built and open.
const LabelRow Labels[] = {
    {&Form2::Label1,
     {.caption = "風見からの声",
      .rect = {120, 120, 2895, 375},
      .font = HeadingFont,
      .foreColor = forms::Red,
      .backColor = forms::LightGrey,
      .alignment = Alignment::Left,
      .tabIndex = 0}},
    {&Form2::Label2,
     {.caption = Title,
      .rect = {1080, 720, 4815, 375},
      .font = TitleFont,
      .foreColor = forms::Black,
      .backColor = forms::LightGrey,
      .alignment = Alignment::Right,
      .tabIndex = 1}},
    {&Form2::Label3,
     {.caption = "1995.10 Ver.1.0",
      .rect = {3720, 0, 2175, 330},
      .font = VersionFont,
      .foreColor = forms::SystemWindowText,
      .backColor = forms::LightGrey,
      .alignment = Alignment::Right,
      .tabIndex = 2}},
    {&Form2::Label4,
     {.caption = "Mizore! He is a nice singer!",
      .rect = {120, 3480, 3135, 255},
      .font = AuthorFont,
      .foreColor = forms::SystemWindowText,
      .backColor = forms::LightGrey,
      .alignment = Alignment::Left,
      .tabIndex = 4}},
    {&Form2::Label5,
     {.caption = "＜みぞれ＞",
      .rect = {4080, 1080, 1815, 255},
      .font = NameFont,
      .foreColor = forms::SystemWindowText,
      .backColor = forms::LightGrey,
      .alignment = Alignment::Right,
      .tabIndex = 5}},
    {&Form2::Label6,
     {.caption = "処理中です。しばらくお待ち下さい。",
      .rect = {480, 1440, 5295, 375},
      .font = NoticeFont,
      .foreColor = forms::Red,
      .backColor = forms::Yellow,
      .alignment = Alignment::Center,
      .tabIndex = 8,
      .visible = false}},
};

struct ButtonRow {
    forms::CommandButton Form2::*control;
    ButtonDesign design;
};

// A column of buttons at Left 3120, 600 twips apart.
const ButtonRow Buttons[] = {
    {&Form2::Command1, {.caption = "ＯＫ", .rect = {3120, 2040, 2895, 495}, .font = ButtonFont, .tabIndex = 3}},
    {&Form2::Command2,
     {.caption = "このﾌﾟﾛｸﾞﾗﾑについて", .rect = {3120, 2640, 2895, 495}, .font = ButtonFont, .tabIndex = 6}},
    {&Form2::Command3,
     {.caption = "著作権について", .rect = {3120, 3240, 2895, 495}, .font = ButtonFont, .tabIndex = 7}},
};

// The picture sets the image's size: 115 x 85 pixels, 1725 x 1275 twips.
const ImageDesign Image1Design{.rect = {720, 1920, 1725, 1275}, .picture = "pictures/about.bmp"};

} // namespace

Form2::Form2()
    : FormOf<Form2>("Form2")
    , Label1(*this, "Label1")
    , Label2(*this, "Label2")
    , Label3(*this, "Label3")
    , Command1(*this, "Command1")
    , Label4(*this, "Label4")
    , Label5(*this, "Label5")
    , Command2(*this, "Command2")
    , Command3(*this, "Command3")
    , Label6(*this, "Label6")
    , Image1(*this, "Image1")
{
    setBorderStyle(forms::BorderStyle::FixedDialog);
    setCaption(Title);
    setBackColor(forms::LightGrey);
    setFont(FormFont);
    setClientSize(ClientWidth, ClientHeight);

    for (const LabelRow& row : Labels)
        ApplyDesign(this->*row.control, row.design);
    for (const ButtonRow& row : Buttons)
        ApplyDesign(this->*row.control, row.design);
    ApplyDesign(Image1, Image1Design);

    onLoad = [this] { Form_Load(); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
    onQueryUnload = [this](std::int16_t& cancel, std::int16_t mode) { Form_QueryUnload(cancel, mode); };
}

void Form2::Form_Load()
{
    // Width and Height are the outer size, so the whole window is centred.
    setTop((forms::Screen::Height() - Height()) / 2);
    setLeft((forms::Screen::Width() - Width()) / 2);
}

void Form2::Command1_Click() { forms::End(); }

void Form2::Command2_Click() { ShowDocument(IntroductionDocument); }

void Form2::Command3_Click() { ShowDocument(CopyrightDocument); }

// Closing the dialog's window ends the program as "ＯＫ" does.
void Form2::Form_QueryUnload(std::int16_t&, std::int16_t) { Command1_Click(); }

void Form2::ShowDocument(std::int16_t selection)
{
    docSel = selection;
    Label6.setVisible(true);
    // The notice is painted before the viewer takes the time to build its text.
    forms::DoEvents();
    Form3::instance().Show(forms::Modal);
    // Unloaded, the viewer builds its document afresh the next time it opens.
    Form3::unloadInstance();
    Label6.setVisible(false);
}

} // namespace kazami
