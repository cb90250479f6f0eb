/*
 * Attaches the fixture's recorder to its application before a test body runs.
 */
#include "ProgramTest.h"
#include "TestAccess.h"

namespace kazami::testkit {

ProgramTest::ProgramTest() { forms::TestAccess::setObserver(app, &recorder); }

} // namespace kazami::testkit
