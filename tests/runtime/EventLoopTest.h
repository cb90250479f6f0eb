#pragma once

#include "VirtualClock.h"

#include "runtime/Application.h"

#include <gtest/gtest.h>

namespace kazami::test {

// The run time's event loop on the virtual clock, with the test form shown so
// that a timer has a form to belong to and the loop a form to keep it running.
class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override;

    testkit::VirtualClock clock;
    forms::Application app{clock};
};

} // namespace kazami::test
