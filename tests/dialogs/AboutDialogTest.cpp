/*
 * Checks the about dialog Form2 against its written-out design, then checks how it looks and
 * behaves once shown. Tables hold the expected values and name controls by pointer to member, so
 * one loop can apply the same checks to many controls of the single instance. The first test reads
 * values without calling Show. The later ones call Show and then settle before they look at
 * painting, position or focus, so that queued events have run by then. Design values are in twips
 * and Qt widgets measure pixels, so native sizes are converted with TwipsPerPixel.
 */
#include "DialogTest.h"

#include "dialogs/Form2.h"
#include "runtime/Screen.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace kazami::test {
namespace {

using testkit::TwipsPerPixel;

using forms::Alignment;
using forms::Color;
using forms::Rect;

// One row of the label table. A pointer to member needs no live form, so the table can be static
// and is bound to the instance later with form.*e.control.
struct LabelExpectation {
    forms::Label Form2::*control;
    std::string caption;
    Rect rect;
    forms::Font font;
    Color fore;
    Color back;
    Alignment alignment;
    int tabIndex;
    bool visible;
};

// The design, written out again here so that a slip in either copy shows.
const LabelExpectation Labels[] = {
    {&Form2::Label1,
     "風見からの声",
     {120, 120, 2895, 375},
     {"ＭＳ 明朝", 18, true, false, true},
     forms::Red,
     forms::LightGrey,
     Alignment::Left,
     0,
     true},
    {&Form2::Label2,
     "風見スクリーンセーバ",
     {1080, 720, 4815, 375},
     {"ＭＳ 明朝", 12, true, false, true},
     forms::Black,
     forms::LightGrey,
     Alignment::Right,
     1,
     true},
    {&Form2::Label3,
     "1995.10 Ver.1.0",
     {3720, 0, 2175, 330},
     {"Times New Roman", 13.5, false, false, false},
     forms::SystemWindowText,
     forms::LightGrey,
     Alignment::Right,
     2,
     true},
    {&Form2::Label4,
     "Mizore! He is a nice singer!",
     {120, 3480, 3135, 255},
     {"Times New Roman", 12, true, true, true},
     forms::SystemWindowText,
     forms::LightGrey,
     Alignment::Left,
     4,
     true},
    {&Form2::Label5,
     "＜みぞれ＞",
     {4080, 1080, 1815, 255},
     {"ＭＳ 明朝", 13.5, false, false, false},
     forms::SystemWindowText,
     forms::LightGrey,
     Alignment::Right,
     5,
     true},
    {&Form2::Label6,
     "処理中です。しばらくお待ち下さい。",
     {480, 1440, 5295, 375},
     {"ＭＳ 明朝", 12, true, false, false},
     forms::Red,
     forms::Yellow,
     Alignment::Center,
     8,
     false},
};

struct ButtonExpectation {
    forms::CommandButton Form2::*control;
    std::string caption;
    Rect rect;
    int tabIndex;
};

// The indexes 3, 6 and 7 fill the gaps the labels leave in 0 to 8. Labels take no focus, so Tab
// goes from Command1 to Command2 to Command3.
const ButtonExpectation Buttons[] = {
    {&Form2::Command1, "ＯＫ", {3120, 2040, 2895, 495}, 3},
    {&Form2::Command2, "このﾌﾟﾛｸﾞﾗﾑについて", {3120, 2640, 2895, 495}, 6},
    {&Form2::Command3, "著作権について", {3120, 3240, 2895, 495}, 7},
};

const forms::Font ButtonFont{"ＭＳ 明朝", 13.5, true, false, false};

void expectRect(const forms::Control& control, const Rect& rect)
{
    EXPECT_EQ(control.Left(), rect.left) << control.Name();
    EXPECT_EQ(control.Top(), rect.top) << control.Name();
    EXPECT_EQ(control.Width(), rect.width) << control.Name();
    EXPECT_EQ(control.Height(), rect.height) << control.Name();
}

void expectFont(const forms::Font& actual, const forms::Font& expected, const std::string& name)
{
    EXPECT_EQ(actual.name, expected.name) << name;
    EXPECT_EQ(actual.size, expected.size) << name;
    EXPECT_EQ(actual.bold, expected.bold) << name;
    EXPECT_EQ(actual.italic, expected.italic) << name;
    EXPECT_EQ(actual.underline, expected.underline) << name;
}

using AboutDialogTest = DialogTest;

TEST_F(AboutDialogTest, EveryControlHasItsDesignValues)
{
    Form2& form = Form2::instance();
    EXPECT_EQ(form.Caption(), "風見スクリーンセーバ");
    EXPECT_EQ(form.borderStyle(), forms::BorderStyle::FixedDialog);
    EXPECT_EQ(form.BackColor(), forms::LightGrey);
    // A widget has whole pixels: at 15 twips each, 405 by 254 of them give the design's 6075 by
    // 3810.
    EXPECT_EQ(form.nativeWidget()->width() * TwipsPerPixel, 6075);
    EXPECT_EQ(form.nativeWidget()->height() * TwipsPerPixel, 3810);
    EXPECT_EQ(form.Label2.Caption(), form.Caption());

    for (const LabelExpectation& e : Labels) {
        const forms::Label& label = form.*e.control;
        SCOPED_TRACE(label.Name());
        EXPECT_EQ(label.Caption(), e.caption);
        expectRect(label, e.rect);
        expectFont(label.font(), e.font, label.Name());
        // The control's font keeps the design face, while its widget draws with an installed one.
        // Times New Roman must therefore come out as Liberation Serif, and the Japanese face as
        // IPAMincho.
        EXPECT_EQ(familyOf(*label.nativeWidget()), familyFor(e.font));
        EXPECT_EQ(label.ForeColor(), e.fore);
        EXPECT_EQ(label.BackColor(), e.back);
        EXPECT_EQ(label.alignment(), e.alignment);
        EXPECT_FALSE(label.AutoSize());
        EXPECT_EQ(label.TabIndex(), e.tabIndex);
        EXPECT_EQ(label.Visible(), e.visible);
        EXPECT_EQ(label.nativeWidget()->focusPolicy(), Qt::NoFocus);
    }
    for (const ButtonExpectation& e : Buttons) {
        const forms::CommandButton& button = form.*e.control;
        SCOPED_TRACE(button.Name());
        EXPECT_EQ(button.Caption(), e.caption);
        expectRect(button, e.rect);
        expectFont(button.font(), ButtonFont, button.Name());
        EXPECT_EQ(familyOf(*button.nativeWidget()), "IPAMincho");
        EXPECT_EQ(button.TabIndex(), e.tabIndex);
        EXPECT_TRUE(button.Visible());
    }

    expectRect(form.Image1, {720, 1920, 1725, 1275});
    EXPECT_EQ(form.Image1.picture().name(), "pictures/about.bmp");
    EXPECT_EQ(form.Image1.picture().pixelWidth(), 115);
    EXPECT_EQ(form.Image1.picture().pixelHeight(), 85);
}

// The fonts decide where the text really ends; the three right-aligned
// labels must still line up at their common right edge.
TEST_F(AboutDialogTest, RightAlignedLabelsEndAtTheSameEdge)
{
    constexpr int EdgeTolerancePx = 3;
    constexpr int InkDistance = 120;
    Form2& form = Form2::instance();
    form.Show();
    settle();
    const QImage window = form.nativeWidget()->grab().toImage();
    // No control covers pixel (1, 1), so it shows the painted background, and ink is measured
    // against that.
    const QColor grey = window.pixelColor(1, 1);
    // The three boxes share this edge: 1080 + 4815, 3720 + 2175 and 4080 + 1815 all give 5895
    // twips, which is 393 pixels.
    const int edge = static_cast<int>(5895 / TwipsPerPixel);
    for (const forms::Label* label : {&form.Label2, &form.Label3, &form.Label5}) {
        const QRect box = label->nativeWidget()->geometry();
        // Columns are scanned from left to right, so the last hit is the rightmost inked column. A
        // label without ink keeps -1 and fails, being far from 393.
        int rightmost = -1;
        for (int x = box.left(); x <= box.right(); ++x) {
            for (int y = box.top(); y <= box.bottom(); ++y) {
                const QColor c = window.pixelColor(x, y);
                if (std::abs(c.red() - grey.red()) + std::abs(c.green() - grey.green())
                        + std::abs(c.blue() - grey.blue())
                    > InkDistance)
                    rightmost = x;
            }
        }
        // The + 1 turns the last inked column into an exclusive edge: ink that ends in column 392
        // gives 393. The tolerance leaves room for the blank margin a glyph carries at its side.
        EXPECT_NEAR(rightmost + 1, edge, EdgeTolerancePx) << label->Name();
    }
}

// A screen and the position that centres the 6075 by 3810 form on it. For 1024 pixels at 15 twips,
// (15360 - 6075) / 2 is 4642.5. Halves are exact in binary, so the test can compare them for
// equality.
struct ScreenCase {
    int widthPixels;
    int heightPixels;
    double twipsPerPixel;
    double left;
    double top;
};

// Floating-point division: an odd difference leaves half a twip.
const ScreenCase Screens[] = {
    {1024, 768, 15, 4642.5, 3855},
    {800, 601, 15, 2962.5, 2602.5},
    {1280, 1024, 12, 4642.5, 4239},
};

TEST_F(AboutDialogTest, OpensCentredWithTheFocusOnOkAndTheNoticeHidden)
{
    for (const ScreenCase& s : Screens) {
        SCOPED_TRACE(s.widthPixels);
        // These metrics last for one round of the loop. Unload still runs under them, and the next
        // case shows the form afresh under its own.
        const testkit::ScopedScreenMetrics screen(s.widthPixels, s.heightPixels, s.twipsPerPixel);
        Form2& form = Form2::instance();
        form.Show();
        settle();
        EXPECT_EQ(form.Left(), s.left);
        EXPECT_EQ(form.Top(), s.top);
        EXPECT_TRUE(form.Command1.hasFocus());
        EXPECT_FALSE(form.Label6.Visible());
        // This says something only because the form is shown: a child of a hidden window reports
        // itself as not visible whatever its own setting.
        EXPECT_FALSE(form.Label6.nativeWidget()->isVisible());
        form.Unload();
    }
}

TEST_F(AboutDialogTest, TabVisitsTheButtonsInTabIndexOrder)
{
    Form2& form = Form2::instance();
    form.Show();
    settle();
    // The focus starts on Command1, so the third Tab has to wrap round to it. Backtab from there
    // must wrap the other way, to Command3.
    const std::vector<const forms::CommandButton*> order = {&form.Command2, &form.Command3, &form.Command1};
    for (const forms::CommandButton* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_TRUE(next->hasFocus()) << next->Name();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settle();
    EXPECT_TRUE(form.Command3.hasFocus());
}

} // namespace
} // namespace kazami::test
