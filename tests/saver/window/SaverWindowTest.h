#pragma once

#include "ChangeRecorder.h"
#include "RegisteredChild.h"
#include "ScopedScreenMetrics.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "saver/Form1.h"

#include <gtest/gtest.h>

#include <string>

namespace kazami::test {

// The saver window on the virtual clock, on a 1024 x 768 screen at 15 twips
// to the pixel, with this process registered as the one running copy in a
// registry of its own.
class SaverWindowTest : public ::testing::Test {
protected:
    static constexpr int ScreenWidth = 1024;
    static constexpr int ScreenHeight = 768;
    static constexpr double TwipsPerPixel = 15;

    void SetUp() override;
    void TearDown() override;

    // Loads and shows Form1, with the show's start held back so that the
    // test owns the time.
    Form1& loadSaver();
    std::string registryDirectory() const { return temp.path() + "/copies"; }

    testkit::ScopedScreenMetrics screen{ScreenWidth, ScreenHeight, TwipsPerPixel};
    kazami::testkit::TemporaryDirectory temp;
    testkit::VirtualClock clock;
    testkit::ChangeRecorder recorder;
    forms::Application app{clock};
};

} // namespace kazami::test
