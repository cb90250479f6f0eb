/*
 * Plays whole sessions of the dialog inside the program's own event loop. Each test hands
 * runSession a list of user steps; the virtual clock fires them in order while app.run is active,
 * and the test then looks at what the run left behind: exit status, loaded forms and the
 * recorder's list of control changes. The steps send keys and clicks to the native widgets, so
 * they go through the toolkit's event handling, and they also check the forms between two actions.
 * The last step has to end the program, because runSession returns only when the run does.
 */
#include "CaseName.h"
#include "DialogTest.h"

#include "dialogs/DocumentSelection.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "runtime/Resources.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kazami::test {
namespace {

constexpr double StepMillis = 100;

void clickWithPointer(const forms::Control& control) { QTest::mouseClick(control.nativeWidget(), Qt::LeftButton); }

void press(const forms::Control& control, Qt::Key key) { QTest::keyClick(control.nativeWidget(), key); }

// The box text has a break before its first line too, so the expected prefix is break, line,
// break. The second break proves that the first line is complete and not just the start of a
// longer one. front() needs a resource with at least one line.
std::string firstLineOf(const char* resource) { return "\r\n" + forms::LoadLines(resource).front() + "\r\n"; }

class DialogSessionTest : public DialogTest {
protected:
    // Runs the program as "/c" does, with one scripted step of the user every
    // StepMillis of virtual time; returns the exit status.
    int runSession(const std::vector<std::function<void()>>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            // Three steps fall at 100, 200 and 300 ms of virtual time. All are queued before run
            // is called, since run gives control back only with the exit status.
            clock.atMillis(StepMillis * static_cast<double>(i + 1), [this, step = steps[i]] {
                step();
                // Counted once the step has returned. A failed ASSERT inside a step leaves only
                // that step's lambda, so the step still counts and the later ones still run.
                ++stepsTaken;
            });
        }
        return app.run([] { Form2::instance().Show(); });
    }

    size_t stepsTaken = 0;
};

struct LeavingCase {
    const char* name;
    std::function<void()> leave;
};

const LeavingCase LeavingCases[] = {
    {"OkByPointer", [] { clickWithPointer(Form2::instance().Command1); }},
    {"OkByEnter", [] { press(Form2::instance().Command1, Qt::Key_Return); }},
    {"OkBySpace", [] { press(Form2::instance().Command1, Qt::Key_Space); }},
    // Closing the window ends the program as "ＯＫ" does.
    {"WindowMenuClose", [] { Form2::instance().nativeWidget()->close(); }},
};

// GoogleTest finds this function by its argument type and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const LeavingCase& c, std::ostream* out) { *out << c.name; }

class LeavingTest : public DialogSessionTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(LeavingTest, EndsTheProgramWithStatusZero)
{
    const int status = runSession({GetParam().leave});
    // A count of 0 would mean that the program ended by itself before the user did anything.
    EXPECT_EQ(stepsTaken, 1u);
    EXPECT_EQ(status, 0);
    // End leaves the dialog loaded: no unload runs.
    EXPECT_TRUE(app.ending());
    EXPECT_TRUE(Form2::exists() && Form2::instance().isLoaded());
}

INSTANTIATE_TEST_SUITE_P(Dialog, LeavingTest, ::testing::ValuesIn(LeavingCases), testkit::NameOfCase());

// Both documents, one after the other, by keys and by the pointer, then
// "ＯＫ" at once after the viewer.
TEST_F(DialogSessionTest, EachOpeningRebuildsTheViewerAndOkStillEnds)
{
    const std::string introduction = firstLineOf("documents/introduction.txt");
    const std::string copyright = firstLineOf("documents/copyright.txt");
    // Set by the first step and used by the later ones. Capturing locals by reference works
    // because runSession does not return before the session is over.
    Form2* about = nullptr;
    const int status = runSession({
        [&] {
            about = &Form2::instance();
            ASSERT_TRUE(about->Command1.hasFocus());
            press(about->Command1, Qt::Key_Tab);
            press(about->Command2, Qt::Key_Space);
        },
        [&] {
            ASSERT_TRUE(Form3::exists());
            Form3& viewer = Form3::instance();
            // The dialog's button leaves its choice in docSel, and the viewer takes its title and
            // text from there.
            EXPECT_EQ(docSel, IntroductionDocument);
            EXPECT_TRUE(viewer.Visible());
            EXPECT_EQ(viewer.Caption(), "このプログラムについて");
            // A search backwards from position 0 can match only at 0, so this is a test for a
            // prefix.
            EXPECT_EQ(viewer.Text1.Text().rfind(introduction, 0), 0u);
            EXPECT_TRUE(viewer.Text1.hasFocus());
            EXPECT_TRUE(about->Label6.Visible());
            press(viewer.Text1, Qt::Key_Escape);
        },
        [&] {
            EXPECT_FALSE(Form3::exists());
            EXPECT_FALSE(about->Label6.Visible());
            clickWithPointer(about->Command3);
        },
        [&] {
            ASSERT_TRUE(Form3::exists());
            Form3& viewer = Form3::instance();
            EXPECT_EQ(docSel, CopyrightDocument);
            EXPECT_EQ(viewer.Caption(), "著作権・再配布について");
            EXPECT_EQ(viewer.Label1.Caption(), viewer.Caption());
            EXPECT_EQ(viewer.Text1.Text().rfind(copyright, 0), 0u);
            clickWithPointer(viewer.Command1);
        },
        [&] {
            EXPECT_FALSE(Form3::exists());
            clickWithPointer(about->Command1);
        },
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(app.ending());
    EXPECT_EQ(stepsTaken, 5u);

    // The notice comes before the viewer and goes only after it.
    std::vector<std::pair<std::string, double>> shown;
    for (const forms::ControlChange& c : recorder.changes()) {
        // Both controls are picked from the one full list, which keeps their changes in order
        // relative to each other; recorder.of gives the changes of a single control.
        if (c.property == forms::Property::Visible && (c.control == "Label6" || c.control == "Form3"))
            shown.emplace_back(c.control, c.number);
    }
    // One hide of the notice at the start, then for each of the two openings notice on, viewer on,
    // viewer off, notice off: 1 + 2 * 4 = 9 entries.
    const std::vector<std::pair<std::string, double>> expected = {
        {"Label6", 0}, {"Label6", 1}, {"Form3", 1}, {"Form3", 0},  {"Label6", 0},
        {"Label6", 1}, {"Form3", 1},  {"Form3", 0}, {"Label6", 0},
    };
    EXPECT_EQ(shown, expected);
}

// Closing the viewer's window goes back as "戻る" does: the viewer hides, the
// dialog unloads it and carries on.
TEST_F(DialogSessionTest, ClosingTheViewerFromItsWindowMenuReturnsToTheDialog)
{
    const int status = runSession({
        [] { clickWithPointer(Form2::instance().Command2); },
        [] {
            ASSERT_TRUE(Form3::exists());
            Form3::instance().nativeWidget()->close();
        },
        [] {
            EXPECT_FALSE(Form3::exists());
            EXPECT_FALSE(Form2::instance().Label6.Visible());
            clickWithPointer(Form2::instance().Command1);
        },
    });
    EXPECT_EQ(stepsTaken, 3u);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(app.ending());
    std::vector<double> viewerShown;
    for (const forms::ControlChange& c : recorder.of("Form3", forms::Property::Visible))
        viewerShown.push_back(c.number);
    // Exactly one show and one hide: the dialog's unloading of the closed viewer must not record a
    // second hide.
    EXPECT_EQ(viewerShown, (std::vector<double>{1, 0}));
}

} // namespace
} // namespace kazami::test
