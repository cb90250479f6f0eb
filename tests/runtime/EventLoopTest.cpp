/*
 * Shows the test form before each test of the fixture runs.
 */
#include "EventLoopTest.h"

#include "TestForm.h"

namespace kazami::test {

void EventLoopTest::SetUp() { TestForm::instance().Show(); }

} // namespace kazami::test
