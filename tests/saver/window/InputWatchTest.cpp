#include "SaverWindowTest.h"

#include "CaseName.h"

#include "runtime/SystemRoutines.h"
#include "runtime/internal/EndProgram.h"

#include <QCursor>
#include <QMetaEnum>
#include <QTest>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kazami::test {
namespace {

// The stage's corner on the 1024 x 768 screen: (1024 - 640) / 2 and
// (768 - 480) / 2 pixels, in twips.
constexpr float StageLeft = 2880;
constexpr float StageTop = 2160;

enum class Target { Form, Stage, Caption };

struct PointerEvent {
    Target target;
    float x;
    float y;
};

struct PointerCase {
    const char* name;
    std::vector<PointerEvent> events;
    // The event that ends the saver, or -1.
    int endsAt;
};

const PointerCase PointerCases[] = {
    {"the first event only records", {{Target::Form, 3000, 2400}}, -1},
    {"the same coordinates do nothing", {{Target::Form, 3000, 2400}, {Target::Form, 3000, 2400}}, -1},
    {"one twip to the right ends", {{Target::Form, 3000, 2400}, {Target::Form, 3001, 2400}}, 1},
    {"one twip down ends", {{Target::Stage, 3000, 2400}, {Target::Stage, 3000, 2401}}, 1},
    {"one twip back ends", {{Target::Caption, 3000, 2400}, {Target::Caption, 2999, 2400}}, 1},
    {"X = 0 is a recorded position", {{Target::Form, 0, 2400}, {Target::Form, 500, 600}}, 1},
    {"a move along the left edge ends", {{Target::Form, 0, 4500}, {Target::Form, 0, 7500}}, 1},
    {"the left edge held still does nothing", {{Target::Form, 0, 4500}, {Target::Form, 0, 4500}}, -1},
    {"the corner is a recorded position", {{Target::Form, 0, 0}, {Target::Form, 0, 0}, {Target::Form, 0, 15}}, 2},
    {"from the corner onto the stage ends", {{Target::Form, 0, 0}, {Target::Stage, 15, 0}}, 1},
    {"Y = 0 is a recorded position", {{Target::Form, 450, 0}, {Target::Form, 450, 0}, {Target::Form, 450, 15}}, 2},
    {"the same point seen from the stage ends",
     {{Target::Form, 3000, 2400}, {Target::Stage, 3000 - StageLeft, 2400 - StageTop}},
     1},
    {"the same point seen from the caption ends", {{Target::Stage, 120, 240}, {Target::Caption, 0.5, 240}}, 1},
    {"equal numbers from different objects do nothing",
     {{Target::Form, 120, 240}, {Target::Stage, 120, 240}, {Target::Caption, 120, 240}},
     -1},
};

class PointerTestByHandler : public SaverWindowTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerTestByHandler, EndsOnlyOnAPositionOtherThanTheFirstRecorded)
{
    const PointerCase& c = GetParam();
    Form1& form = loadSaver();
    const std::function<void(float, float)> handlers[] = {
        [&](float x, float y) { form.Form_MouseMove(0, 0, x, y); },
        [&](float x, float y) { form.Fbase_MouseMove(0, 0, x, y); },
        [&](float x, float y) { form.bun_MouseMove(0, 0, x, y); },
    };
    int endedAt = -1;
    for (size_t i = 0; i < c.events.size(); ++i) {
        const PointerEvent& event = c.events[i];
        try {
            handlers[static_cast<int>(event.target)](event.x, event.y);
        } catch (const forms::EndProgram& end) {
            EXPECT_EQ(end.status, 0);
            endedAt = static_cast<int>(i);
            break;
        }
    }
    EXPECT_EQ(endedAt, c.endsAt);
    const bool ended = c.endsAt >= 0;
    EXPECT_EQ(app.ending(), ended);
    // QuitSaver gives the pointer back and leaves the topmost band; a saver
    // that runs on keeps both.
    EXPECT_EQ(app.pointerDisplayCount(), ended ? 0 : -1);
    EXPECT_EQ(form.isTopmost(), !ended);
}

INSTANTIATE_TEST_SUITE_P(Table, PointerTestByHandler, ::testing::ValuesIn(PointerCases), testkit::NameOfCase());

// Runs the posted program events of real toolkit input; true when they
// ended the saver.
bool deliver(forms::Application& app)
{
    try {
        for (int round = 0; round < 3; ++round)
            app.doEvents();
    } catch (const forms::EndProgram&) {
        return true;
    }
    return false;
}

enum class Action { Move, Press, Release };

struct WidgetStep {
    Action action;
    Target target;
    QPoint pixel;
};

struct WidgetCase {
    const char* name;
    std::vector<WidgetStep> steps;
    bool ends;
};

const WidgetCase WidgetCases[] = {
    {"a press and release without movement",
     {{Action::Move, Target::Stage, {10, 20}},
      {Action::Press, Target::Stage, {10, 20}},
      {Action::Release, Target::Stage, {10, 20}}},
     false},
    {"a press as the very first event",
     {{Action::Press, Target::Stage, {40, 50}}, {Action::Release, Target::Stage, {40, 50}}},
     false},
    {"a one-pixel move", {{Action::Move, Target::Stage, {60, 70}}, {Action::Move, Target::Stage, {61, 70}}}, true},
    {"from the stage onto the caption",
     {{Action::Move, Target::Stage, {300, 200}}, {Action::Move, Target::Caption, {1, 1}}},
     true},
    {"over the window's own surface",
     {{Action::Move, Target::Form, {5, 5}}, {Action::Move, Target::Form, {5, 6}}},
     true},
    {"along the screen's left edge",
     {{Action::Move, Target::Form, {0, 300}}, {Action::Move, Target::Form, {0, 500}}},
     true},
    {"away from the left edge",
     {{Action::Move, Target::Form, {0, 310}}, {Action::Move, Target::Form, {200, 310}}},
     true},
    {"out of the corner", {{Action::Move, Target::Form, {0, 0}}, {Action::Move, Target::Form, {1, 0}}}, true},
};

// The toolkit drops a movement to where it last saw the pointer, so no two
// neighbouring cases start at the same point.
class PointerTestByToolkitInput : public SaverWindowTest, public ::testing::WithParamInterface<WidgetCase> {};

TEST_P(PointerTestByToolkitInput, RealPointerInputOverTheWidgets)
{
    const WidgetCase& c = GetParam();
    Form1& form = loadSaver();
    form.bun.setCaption("caption");
    form.bun.setLeft(3000);
    form.bun.setTop(3000);
    form.bun.setVisible(true);
    QWidget* const widgets[] = {form.nativeWidget(), form.Fbase.nativeWidget(), form.bun.nativeWidget()};
    bool ended = false;
    for (const WidgetStep& step : c.steps) {
        QWidget* widget = widgets[static_cast<int>(step.target)];
        switch (step.action) {
        case Action::Move: QTest::mouseMove(widget, step.pixel); break;
        case Action::Press: QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, step.pixel); break;
        case Action::Release: QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, step.pixel); break;
        }
        ended = deliver(app);
        if (ended)
            break;
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(app.pointerDisplayCount(), c.ends ? 0 : -1);
    // The window's appearance reports where the pointer is, so a position
    // is recorded even when the pointer never moved.
    if (!c.ends) {
        EXPECT_TRUE(form.positionRecorded);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PointerTestByToolkitInput, ::testing::ValuesIn(WidgetCases), testkit::NameOfCase());

enum class Focus { Stage, Window };

struct KeyCase {
    Focus focus;
    int key;
};

std::vector<KeyCase> keyCases()
{
    const int keys[] = {Qt::Key_A,     Qt::Key_Z,       Qt::Key_1,  Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape,
                        Qt::Key_Shift, Qt::Key_Control, Qt::Key_F1, Qt::Key_Left,  Qt::Key_Comma,  Qt::Key_Tab};
    std::vector<KeyCase> cases;
    for (Focus focus : {Focus::Stage, Focus::Window}) {
        for (int key : keys)
            cases.push_back({focus, key});
    }
    return cases;
}

class KeyTest : public SaverWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// The toolkit's own name of a key without its "Key_" prefix ("Control", "F1",
// "1"), or its number where the toolkit has no name for it.
std::string keyName(int key)
{
    constexpr std::string_view Prefix = "Key_";
    const char* found = QMetaEnum::fromType<Qt::Key>().valueToKey(key);
    if (!found)
        return std::to_string(key);
    const std::string_view name = found;
    return testkit::CaseName(std::string(name.starts_with(Prefix) ? name.substr(Prefix.size()) : name));
}

TEST_P(KeyTest, AnyKeyEndsWhicheverControlHasTheFocus)
{
    Form1& form = loadSaver();
    // The window settles (activation may move the focus) before the test places it.
    ASSERT_FALSE(deliver(app));
    QWidget* target = form.Fbase.nativeWidget();
    if (GetParam().focus == Focus::Window) {
        target->clearFocus();
        target = form.nativeWidget();
        ASSERT_EQ(form.nativeWidget()->focusWidget(), nullptr);
    } else {
        target->setFocus();
    }
    QTest::keyClick(target, static_cast<Qt::Key>(GetParam().key));
    EXPECT_TRUE(deliver(app));
    EXPECT_EQ(app.pointerDisplayCount(), 0);
    EXPECT_FALSE(form.isTopmost());
}

// Named after where the focus is and the toolkit's name of the key ("stage_Control").
INSTANTIATE_TEST_SUITE_P(Table, KeyTest, ::testing::ValuesIn(keyCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             const std::string where = info.param.focus == Focus::Stage ? "stage" : "window";
                             return where + "_" + keyName(info.param.key);
                         });

TEST_F(SaverWindowTest, BothKeyProceduresEndWhateverTheirArguments)
{
    struct Case {
        const char* name;
        std::function<void(Form1&)> call;
    };
    const Case cases[] = {
        {"KeyDown",
         [](Form1& form) {
             std::int16_t code = 0, shift = 7;
             form.Form_KeyDown(code, shift);
         }},
        {"KeyPress",
         [](Form1& form) {
             std::int16_t ascii = 0;
             form.Form_KeyPress(ascii);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1& form = loadSaver();
        EXPECT_THROW(c.call(form), forms::EndProgram);
        EXPECT_EQ(app.pointerDisplayCount(), 0);
        EXPECT_FALSE(form.isTopmost());
        // The same saver is loaded again for the second procedure.
        forms::ShowCursor(false);
        form.SetTopmost(form.hWnd(), -1);
    }
}

// The whole program on the virtual clock: the show runs, and input during a
// scene's wait ends it with the desktop restored.
struct RunCase {
    const char* name;
    std::vector<std::pair<double, std::function<void(Form1&)>>> script;
    double endsAtMs;
};

constexpr double StillRunningMs = 1000;

class SaverRunTest : public SaverWindowTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SaverRunTest, InputDuringTheShowEndsRunWithStatusZero)
{
    const RunCase& c = GetParam();
    for (const auto& [when, action] : c.script)
        clock.atMillis(when, [action = action] { action(Form1::instance()); });
    // A saver that ignores the input would run for ever on the virtual clock.
    clock.atMillis(c.endsAtMs + StillRunningMs, [] { throw std::runtime_error("the input did not end the saver"); });
    int status = -1;
    ASSERT_NO_THROW(status = app.run([] { Form1::instance().Show(); }));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clock.now(), static_cast<forms::Micros>(c.endsAtMs * forms::MicrosPerMilli))
        << "the input must end the saver within one poll";
    EXPECT_FALSE(recorder.of("title", forms::Property::Visible).empty()) << "the show had not started";
    EXPECT_EQ(app.pointerDisplayCount(), 0);
    EXPECT_FALSE(Form1::instance().isTopmost());
}

const RunCase RunCases[] = {
    {"a key", {{1000, [](Form1& f) { QTest::keyClick(f.Fbase.nativeWidget(), Qt::Key_A); }}}, 1000},
    // The window reported the pointer's place when it appeared, so the very
    // first movement ends the saver.
    {"a mouse movement", {{500, [](Form1& f) { QTest::mouseMove(f.Fbase.nativeWidget(), QPoint(100, 100)); }}}, 500},
    {"a click where the pointer is, then a key",
     {{700,
       [](Form1& f) {
           QWidget* stage = f.Fbase.nativeWidget();
           QTest::mouseClick(stage, Qt::LeftButton, {}, stage->mapFromGlobal(QCursor::pos()));
       }},
      {30000, [](Form1& f) { QTest::keyClick(f.Fbase.nativeWidget(), Qt::Key_Escape); }}},
     30000},
    {"a key late in the show",
     {{200000, [](Form1& f) { QTest::keyClick(f.Fbase.nativeWidget(), Qt::Key_Space); }}},
     200000},
    // A desktop that closes the window (a window manager's Close, a session
    // ending) ends the saver as a key does.
    {"a close request", {{1500, [](Form1& f) { f.nativeWidget()->close(); }}}, 1500},
};

INSTANTIATE_TEST_SUITE_P(Table, SaverRunTest, ::testing::ValuesIn(RunCases), testkit::NameOfCase());

} // namespace
} // namespace kazami::test
