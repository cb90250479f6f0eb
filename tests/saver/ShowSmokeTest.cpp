/*
 * Runs the saver's form on a virtual clock until the photo control has been hidden twelve times,
 * then prints when its visibility changed and how much virtual time passed. The recorder sees each
 * change as the application reports it, and its callback ends the run from inside the show.
 */
#include "ChangeRecorder.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/Screen.h"
#include "runtime/SystemRoutines.h"
#include "saver/Form1.h"

#include <gtest/gtest.h>

using namespace kazami;

TEST(ShowSmoke, OneCycleOnTheVirtualClock)
{
    forms::Screen::setMetrics(forms::Screen::Metrics{1024, 768, 15, 15});
    testkit::VirtualClock clock;
    testkit::ChangeRecorder recorder;
    forms::Application app(clock);
    app.setObserver(&recorder);
    int poemHidden = 0;
    recorder.onChange = [&](const forms::ControlChange& c) {
        if (c.control == "photo" && c.property == forms::Property::Picture && c.text == "pictures/title2.bmp"
            && poemHidden > 0)
            forms::End();
    };
    int scenes = 0;
    recorder.onChange = [&](const forms::ControlChange& c) {
        // The increment stands after the other tests, so only hidings of the photo are counted.
        if (c.control == "photo" && c.property == forms::Property::Visible && c.number == 0 && ++scenes == 12)
            forms::End();
    };
    const int status = app.run([] { Form1::instance().Show(); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scenes, 12);
    for (const auto& c : recorder.of("photo", forms::Property::Visible))
        std::printf("%.3f %g\n", c.time / 1e6, c.number);
    std::printf("virtual time %.1f s, %zu changes\n", clock.now() / 1e6, recorder.changes().size());
    // The metrics were set by a static call, so they are cleared for later tests.
    forms::Screen::setMetrics(std::nullopt);
}
