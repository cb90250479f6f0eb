/*
 * Checks when a starting copy gives way to one already registered and when it runs. A test first
 * registers child copies in the fixture's directory, then this process through registerAs, and
 * only then loads the form. Copies expected to run go through loadSaver, which holds the show
 * back; the copy expected to end goes through start, which needs the program's own run to return.
 */
#include "SaverWindowTest.h"

#include "CaseName.h"

#include "runtime/SystemRoutines.h"

namespace kazami::test {
namespace {

using forms::Property;
using Role = RegisteredChild::Role;

class GuardTest : public SaverWindowTest {
protected:
    // The copies a test starts register first, as a copy that is already
    // running did; this process registers after them, in registerAs.
    void SetUp() override
    {
        SaverWindowTest::SetUp();
        forms::UnregisterModule();
    }

    // Runs the start-up as the product does and tells whether Form_Load got past the guard.
    int start()
    {
        return app.run([] { Form1::instance().Show(); });
    }

    void registerAs(forms::ModuleCopy copy)
    {
        ASSERT_TRUE(forms::RegisterModule("kazami.scr", registryDirectory(), nullptr, copy));
    }

    // Black is a trace of the load's steps after the guard. The recorded changes are searched, not
    // the present colour, so a window that turned black and changed again still counts.
    bool windowTurnedBlack() const
    {
        for (const forms::ControlChange& change : recorder.of("Form1", Property::BackColor)) {
            if (change.number == forms::Black)
                return true;
        }
        return false;
    }

    void expectRunning(Form1& form)
    {
        EXPECT_TRUE(windowTurnedBlack());
        // One hide takes the pointer's display count from 0 to -1.
        EXPECT_EQ(app.pointerDisplayCount(), -1);
        EXPECT_TRUE(form.Visible());
    }
};

struct RunningCase {
    const char* name;
    Role running;
};

const RunningCase RunningCases[] = {{"beside a running show", Role::FullScreen},
                                    {"beside an open dialog", Role::Dialog}};

class GuardBesideTest : public GuardTest, public ::testing::WithParamInterface<RunningCase> {};

TEST_P(GuardBesideTest, ASecondCopyEndsInsideItsLoadWithoutTouchingTheDesktop)
{
    RegisteredChild running(registryDirectory(), GetParam().running);
    // Without a registered neighbour the start would meet no rival, and the test would say nothing
    // about the guard.
    ASSERT_TRUE(running.registered());
    registerAs(forms::ModuleCopy::FullScreen);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(clock.now(), 0) << "the second copy must end at once";
    EXPECT_FALSE(windowTurnedBlack()) << "no step after the guard may run";
    EXPECT_EQ(app.pointerDisplayCount(), 0);
    // Checked first, so that the lines below look at the form the start created.
    ASSERT_TRUE(Form1::exists());
    EXPECT_FALSE(Form1::instance().isTopmost());
    EXPECT_FALSE(Form1::instance().Visible());
    // Visible() tells only the final state; an empty record also rules out a window that showed
    // briefly and was hidden again.
    EXPECT_TRUE(recorder.of("Form1", Property::Visible).empty());
}

// A host's copy draws into the host's window whatever else runs; the host
// starts and ends its copies itself.
TEST_P(GuardBesideTest, AHostedCopyRuns)
{
    RegisteredChild running(registryDirectory(), GetParam().running);
    ASSERT_TRUE(running.registered());
    registerAs(forms::ModuleCopy::Hosted);
    expectRunning(loadSaver());
}

INSTANTIATE_TEST_SUITE_P(Table, GuardBesideTest, ::testing::ValuesIn(RunningCases), kazami::testkit::NameOfCase());

TEST_F(GuardTest, AKilledCopyDoesNotStopTheNextStart)
{
    {
        // The child registers, is killed and leaves its scope before this process registers, so
        // only something it left behind could stop the start.
        RegisteredChild crashed(registryDirectory());
        ASSERT_TRUE(crashed.registered());
        crashed.kill();
    }
    registerAs(forms::ModuleCopy::FullScreen);
    Form1& form = loadSaver();
    expectRunning(form);
    EXPECT_TRUE(form.isTopmost());
}

TEST_F(GuardTest, TheOnlyCopyRuns)
{
    registerAs(forms::ModuleCopy::FullScreen);
    expectRunning(loadSaver());
}

TEST_F(GuardTest, ACopyOnAnotherDisplayDoesNotCount)
{
    // Both roles stop a full-screen copy in GuardBesideTest; here only the display name given to
    // them differs.
    RegisteredChild show(registryDirectory(), Role::FullScreen, "x11_elsewhere:7");
    RegisteredChild dialog(registryDirectory(), Role::Dialog, "x11_elsewhere:7");
    ASSERT_TRUE(show.registered());
    ASSERT_TRUE(dialog.registered());
    registerAs(forms::ModuleCopy::FullScreen);
    expectRunning(loadSaver());
}

} // namespace
} // namespace kazami::test
