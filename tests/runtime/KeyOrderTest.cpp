#include "CaseName.h"
#include "ScopedScreenMetrics.h"
#include "Stage.h"
#include "TestAccess.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/CommandButton.h"
#include "runtime/Form.h"
#include "runtime/PictureBox.h"
#include "runtime/TextBox.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using kazami::testkit::TwipsPerPixel;
constexpr std::int16_t KeyTab = 9;
constexpr std::int16_t KeyEscape = 27;
constexpr std::int16_t KeyA = 65;
constexpr std::int16_t AsciiLowerA = 'a';
constexpr int SettleRounds = 4;

// A form with a text box, a Cancel button, another button and a picture
// box, each writing what it gets into one log.
class KeyForm : public forms::FormOf<KeyForm> {
public:
    KeyForm()
        : FormOf<KeyForm>("KeyForm")
        , box(*this, "box")
        , cancel(*this, "cancel")
        , other(*this, "other")
        , stage(*this, "stage")
    {
        setClientSize(4800, 3600);
        box.setRect({120, 120, 2400, 900});
        box.setMultiLine(true);
        box.setTabIndex(0);
        cancel.setRect({120, 1200, 1200, 400});
        cancel.setCancel(true);
        cancel.setTabIndex(1);
        other.setRect({1440, 1200, 1200, 400});
        other.setTabIndex(2);
        stage.setRect({120, 1800, 2400, 1200});
        stage.setTabIndex(3);
        onKeyDown = [this](std::int16_t& code, std::int16_t&) {
            log.push_back("form KeyDown " + std::to_string(code));
        };
        onKeyPress = [this](std::int16_t& ascii) {
            log.push_back("form KeyPress " + std::to_string(ascii));
            if (formTurns)
                ascii = formTurns;
        };
        box.onKeyPress = [this](std::int16_t& ascii) {
            log.push_back("box KeyPress " + std::to_string(ascii));
            if (boxTurns >= 0)
                ascii = boxTurns;
        };
        cancel.onClick = [this] { log.push_back("cancel Click"); };
        other.onClick = [this] { log.push_back("other Click"); };
    }

    forms::TextBox box;
    forms::CommandButton cancel;
    forms::CommandButton other;
    forms::PictureBox stage;

    std::vector<std::string> log;
    // What the form's and the box's KeyPress turn the character into (0
    // discards it); left alone, the character passes unchanged.
    std::int16_t formTurns = 0;
    std::int16_t boxTurns = -1;
};

class KeyOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyForm& form = KeyForm::instance();
        form.setKeyPreview(true);
        form.Show();
        settle();
        form.log.clear();
    }

    void TearDown() override { KeyForm::unloadInstance(); }

    // Delivers what the toolkit has queued and the program events it caused.
    void settle()
    {
        for (int i = 0; i < SettleRounds; ++i) {
            QApplication::processEvents();
            forms::TestAccess::post(app, [] {});
            app.doEvents();
        }
    }

    static QWidget* widgetOf(const forms::Control& control) { return control.nativeWidget(); }

    kazami::testkit::ScopedScreenMetrics screen{1024, 768, TwipsPerPixel};
    kazami::testkit::VirtualClock clock;
    forms::Application app{clock};
};

// A typed character goes to the form's KeyDown and KeyPress first, then to
// the box's KeyPress, and the box types only what both left of it.
TEST_F(KeyOrderTest, ATypedCharacterPassesThePreviewAndTheBoxsKeyPressBeforeTheBoxTypesIt)
{
    struct Case {
        const char* name;
        std::int16_t formTurns;
        std::int16_t boxTurns;
        std::vector<std::string> log;
        std::string text;
    };
    const std::vector<std::string> bothSee = {"form KeyDown 65", "form KeyPress 97", "box KeyPress 97"};
    const Case cases[] = {
        {"both leave it", 0, -1, bothSee, "a"},
        {"the box turns it into B", 0, 'B', bothSee, "B"},
        {"the box discards it", 0, 0, bothSee, ""},
        {"the form turns it into c", 'c', -1, {"form KeyDown 65", "form KeyPress 97", "box KeyPress 99"}, "c"},
    };
    KeyForm& form = KeyForm::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.box.setText("");
        form.log.clear();
        form.formTurns = c.formTurns;
        form.boxTurns = c.boxTurns;
        QTest::keyClick(widgetOf(form.box), Qt::Key_A);
        // Held back: nothing is typed before the program's turn.
        EXPECT_EQ(form.box.Text(), "");
        settle();
        EXPECT_EQ(form.log, c.log);
        EXPECT_EQ(form.box.Text(), c.text);
    }
}

// A form whose KeyPress discards the character keeps it from the box
// altogether: the box's KeyPress never sees it.
TEST_F(KeyOrderTest, APreviewThatDiscardsTheCharacterKeepsItFromTheBox)
{
    KeyForm& form = KeyForm::instance();
    form.box.setText("");
    form.onKeyPress = [&form](std::int16_t& ascii) {
        form.log.push_back("form KeyPress " + std::to_string(ascii));
        ascii = 0;
    };
    QTest::keyClick(widgetOf(form.box), Qt::Key_A);
    settle();
    EXPECT_EQ(form.log, (std::vector<std::string>{"form KeyDown 65", "form KeyPress 97"}));
    EXPECT_EQ(form.box.Text(), "");
}

// Escape clicks the visible Cancel button from whichever control has the
// focus, after the form's preview, once; a hidden Cancel button does not click.
TEST_F(KeyOrderTest, EscapeClicksTheVisibleCancelButtonFromAnyControlAfterThePreview)
{
    KeyForm& form = KeyForm::instance();
    for (forms::Control* focus : std::vector<forms::Control*>{&form.box, &form.other, &form.cancel, &form.stage}) {
        SCOPED_TRACE(focus->Name());
        for (bool visible : {true, false}) {
            SCOPED_TRACE(visible ? "shown" : "hidden");
            form.cancel.setVisible(visible);
            form.log.clear();
            QTest::keyClick(widgetOf(*focus), Qt::Key_Escape);
            settle();
            const std::string escape = std::to_string(KeyEscape);
            // Escape types a character, which a text box's KeyPress sees after the form's.
            std::vector<std::string> expected = {"form KeyDown " + escape, "form KeyPress " + escape};
            if (focus == &form.box)
                expected.push_back("box KeyPress " + escape);
            if (visible)
                expected.push_back("cancel Click");
            EXPECT_EQ(form.log, expected);
        }
    }
    form.cancel.setVisible(true);
}

// A button clicks on Space, on Enter and on the pointer, each once, and its
// Click runs as a program event, at the program's turn.
TEST_F(KeyOrderTest, AButtonClicksOnceOnSpaceEnterAndThePointerAtTheProgramsTurn)
{
    KeyForm& form = KeyForm::instance();
    form.setKeyPreview(false);
    struct Case {
        const char* name;
        void (*press)(QWidget*);
    };
    const Case cases[] = {
        {"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"the pointer", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.log.clear();
        c.press(widgetOf(form.other));
        EXPECT_TRUE(form.log.empty()) << "the Click ran inside the toolkit's own handling";
        settle();
        EXPECT_EQ(form.log, std::vector<std::string>{"other Click"});
    }
}

// The keys that move the focus reach the preview too, from every control
// that can have the focus, a picture box included, and still move it.
TEST_F(KeyOrderTest, TabReachesThePreviewFromEveryControlAndStillMovesTheFocus)
{
    KeyForm& form = KeyForm::instance();
    for (forms::Control* focus : std::vector<forms::Control*>{&form.box, &form.cancel, &form.other, &form.stage}) {
        SCOPED_TRACE(focus->Name());
        widgetOf(*focus)->setFocus(Qt::OtherFocusReason);
        form.log.clear();
        QTest::keyClick(widgetOf(*focus), Qt::Key_Tab);
        settle();
        EXPECT_EQ(form.log, std::vector<std::string>{"form KeyDown " + std::to_string(KeyTab)});
        EXPECT_NE(QApplication::focusWidget(), widgetOf(*focus));
    }
}

// Each press reaches the form once, whichever surface it came to first.
TEST_F(KeyOrderTest, APressOnAPictureBoxReachesTheFormOnce)
{
    KeyForm& form = KeyForm::instance();
    QTest::keyClick(widgetOf(form.stage), Qt::Key_A);
    settle();
    EXPECT_EQ(form.log,
              (std::vector<std::string>{"form KeyDown " + std::to_string(KeyA),
                                        "form KeyPress " + std::to_string(AsciiLowerA)}));
}

} // namespace
