#pragma once

#include "ProgramTest.h"
#include "RegisteredChild.h"

#include "saver/Form1.h"

#include <string>

namespace kazami::test {

// The saver window in the program's run time, with this process registered
// as the one running copy in a registry of its own.
class SaverWindowTest : public testkit::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads and shows Form1, with the show's start held back so that the
    // test owns the time.
    Form1& loadSaver();
    std::string registryDirectory() const { return temp.path() + "/copies"; }

    kazami::testkit::TemporaryDirectory temp;
};

} // namespace kazami::test
