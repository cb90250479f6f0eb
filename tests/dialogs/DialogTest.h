#pragma once

#include "ProgramTest.h"

#include "runtime/Font.h"

#include <string>

class QWidget;

namespace kazami::test {

// The program's run time with the document selector as the program starts
// with it.
class DialogTest : public testkit::ProgramTest {
protected:
    DialogTest();

    // Delivers what the toolkit has queued and the program events it caused.
    void settle();

    // The installed family a widget really draws with.
    static std::string familyOf(const QWidget& widget);
    // The family the design face stands for here.
    static std::string familyFor(const forms::Font& font);
};

} // namespace kazami::test
