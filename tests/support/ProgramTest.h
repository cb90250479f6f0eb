#pragma once

#include "ChangeRecorder.h"
#include "ScopedScreenMetrics.h"
#include "Stage.h"
#include "VirtualClock.h"

#include "runtime/Application.h"

#include <gtest/gtest.h>

namespace kazami::testkit {

// The program's run time on the virtual clock, on a 1024 x 768 screen at 15
// twips to the pixel, with every control change recorded: what the tests of
// the saver window and of the dialogs start from.
class ProgramTest : public ::testing::Test {
protected:
    static constexpr int ScreenWidth = 1024;
    static constexpr int ScreenHeight = 768;

    ProgramTest();

    ScopedScreenMetrics screen{ScreenWidth, ScreenHeight, TwipsPerPixel};
    VirtualClock clock;
    ChangeRecorder recorder;
    forms::Application app{clock};
};

} // namespace kazami::testkit
