#include "SaverWindowTest.h"

namespace kazami::test {
namespace {

using forms::Property;

class GuardTest : public SaverWindowTest {
protected:
    // Runs the start-up as the product does and tells whether Form_Load got past the guard.
    int start() { return app.run([] { Form1::instance().Show(); }); }

    bool windowTurnedBlack() const
    {
        for (const forms::ControlChange& change : recorder.of("Form1", Property::BackColor)) {
            if (change.number == forms::Black)
                return true;
        }
        return false;
    }
};

TEST_F(GuardTest, ASecondCopyEndsInsideItsLoadWithoutTouchingTheDesktop)
{
    // The copy that runs already: another process registered in the same place.
    RegisteredChild running(registryDirectory());
    ASSERT_TRUE(running.registered());
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(clock.now(), 0) << "the second copy must end at once";
    EXPECT_FALSE(windowTurnedBlack()) << "no step after the guard may run";
    EXPECT_EQ(app.pointerDisplayCount(), 0);
    ASSERT_TRUE(Form1::exists());
    EXPECT_FALSE(Form1::instance().isTopmost());
    EXPECT_FALSE(Form1::instance().Visible());
    EXPECT_TRUE(recorder.of("Form1", Property::Visible).empty());
}

TEST_F(GuardTest, AKilledCopyDoesNotStopTheNextStart)
{
    {
        RegisteredChild crashed(registryDirectory());
        ASSERT_TRUE(crashed.registered());
        crashed.kill();
    }
    Form1& form = loadSaver();
    EXPECT_TRUE(windowTurnedBlack());
    EXPECT_EQ(app.pointerDisplayCount(), -1);
    EXPECT_TRUE(form.isTopmost());
    EXPECT_TRUE(form.Visible());
}

TEST_F(GuardTest, TheOnlyCopyRuns)
{
    Form1& form = loadSaver();
    EXPECT_TRUE(windowTurnedBlack());
    EXPECT_EQ(app.pointerDisplayCount(), -1);
    EXPECT_TRUE(form.Visible());
}

} // namespace
} // namespace kazami::test
