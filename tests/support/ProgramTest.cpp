#include "ProgramTest.h"

namespace kazami::testkit {

ProgramTest::ProgramTest() { app.setObserver(&recorder); }

} // namespace kazami::testkit
