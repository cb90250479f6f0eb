#pragma once

#include "ChangeRecorder.h"
#include "ScopedScreenMetrics.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/Font.h"

#include <gtest/gtest.h>

#include <string>

class QWidget;

namespace kazami::test {

// A run time on the virtual clock with a 1024 x 768 screen at 15 twips to the
// pixel, and the document selector as the program starts with it.
class DialogTest : public ::testing::Test {
protected:
    static constexpr double TwipsPerPixel = 15;
    static constexpr int ScreenWidthPixels = 1024;
    static constexpr int ScreenHeightPixels = 768;

    DialogTest();

    // Delivers what the toolkit has queued and the program events it caused.
    void settle();

    // The installed family a widget really draws with.
    static std::string familyOf(const QWidget& widget);
    // The family the design face stands for here.
    static std::string familyFor(const forms::Font& font);

    testkit::ScopedScreenMetrics screen{ScreenWidthPixels, ScreenHeightPixels, TwipsPerPixel};
    testkit::VirtualClock clock;
    testkit::ChangeRecorder recorder;
    forms::Application app{clock};
};

} // namespace kazami::test
