#include "dialogs/Form2.h"

#include "dialogs/ControlDesign.h"
#include "dialogs/DocumentSelection.h"
#include "dialogs/Form3.h"
#include "runtime/Application.h"
#include "runtime/Screen.h"

namespace kazami {
namespace {

using forms::Alignment;
using forms::Font;

// The program's title, shown both in the window's caption and in Label2.
const char* const Title = "風見スクリーンセーバ";

constexpr double ClientWidth = 6075;
constexpr double ClientHeight = 3810;

const Font FormFont{"ＭＳ 明朝", 12};
// The heading, the title and the author's line are underlined as well as bold.
const Font HeadingFont{"ＭＳ 明朝", 18, true, false, true};
const Font TitleFont{"ＭＳ 明朝", 12, true, false, true};
const Font VersionFont{"Times New Roman", 13.5};
const Font AuthorFont{"Times New Roman", 12, true, true, true};
const Font NameFont{"ＭＳ 明朝", 13.5};
const Font NoticeFont{"ＭＳ 明朝", 12, true};
const Font ButtonFont{"ＭＳ 明朝", 13.5, true};

struct LabelRow {
    forms::Label Form2::*control;
    LabelDesign design;
};

// The right-aligned labels all end at 5895 twips. Label6 is the wait notice,
// shown only while the viewer is built and open.
const LabelRow Labels[] = {
    {&Form2::Label1, {"風見からの声", {120, 120, 2895, 375}, HeadingFont, forms::Red, forms::LightGrey,
                      Alignment::Left, 0, true}},
    {&Form2::Label2, {Title, {1080, 720, 4815, 375}, TitleFont, forms::Black, forms::LightGrey, Alignment::Right, 1,
                      true}},
    {&Form2::Label3, {"1995.10 Ver.1.0", {3720, 0, 2175, 330}, VersionFont, forms::SystemWindowText,
                      forms::LightGrey, Alignment::Right, 2, true}},
    {&Form2::Label4, {"Mizore! He is a nice singer!", {120, 3480, 3135, 255}, AuthorFont, forms::SystemWindowText,
                      forms::LightGrey, Alignment::Left, 4, true}},
    {&Form2::Label5, {"＜みぞれ＞", {4080, 1080, 1815, 255}, NameFont, forms::SystemWindowText, forms::LightGrey,
                      Alignment::Right, 5, true}},
    {&Form2::Label6, {"処理中です。しばらくお待ち下さい。", {480, 1440, 5295, 375}, NoticeFont, forms::Red,
                      forms::Yellow, Alignment::Center, 8, false}},
};

struct ButtonRow {
    forms::CommandButton Form2::*control;
    ButtonDesign design;
};

// A column of buttons at Left 3120, 600 twips apart.
const ButtonRow Buttons[] = {
    {&Form2::Command1, {"ＯＫ", {3120, 2040, 2895, 495}, ButtonFont, 3, false}},
    {&Form2::Command2, {"このﾌﾟﾛｸﾞﾗﾑについて", {3120, 2640, 2895, 495}, ButtonFont, 6, false}},
    {&Form2::Command3, {"著作権について", {3120, 3240, 2895, 495}, ButtonFont, 7, false}},
};

// The picture sets the image's size: 115 x 85 pixels, 1725 x 1275 twips.
const forms::Rect PictureDesignRect{720, 1920, 1725, 1275};
const char* const PictureResource = "pictures/about.bmp";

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
    Image1.setRect(PictureDesignRect);
    Image1.setPicture(forms::LoadPicture(PictureResource));

    onLoad = [this] { Form_Load(); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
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
