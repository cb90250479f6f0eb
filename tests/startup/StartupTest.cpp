/*
 * Runs the program's entry routine against a table of command lines and checks that exactly one
 * window opens, the dialog or the saver, with the pointer count that goes with it. The fixture
 * registers the module in a temporary directory and builds the application on a virtual clock, so
 * the command line has to be set before the entry routine runs. One further test opens the dialog
 * while a saver is already registered in the same directory. The last test needs no fixture: it
 * checks how the launcher turns an argument vector into the single text that the table's cases
 * start from.
 */
#include "CaseName.h"
#include "RegisteredChild.h"
#include "ScopedScreenMetrics.h"
#include "VirtualClock.h"
#include "internal/FormRegistry.h"

#include "dialogs/Form2.h"
#include "runtime/Application.h"
#include "runtime/Launcher.h"
#include "runtime/Screen.h"
#include "runtime/SystemRoutines.h"
#include "saver/Form1.h"
#include "startup/Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Opens { Saver, Dialog };

struct CommandCase {
    const char* name;
    // A std::string, not a C string, so that the embedded zero byte counts: "/c\0" with length 3
    // stays different from "/c".
    std::string command;
    Opens opens;
};

// One whole-text comparison with "/c": no trimming, no letter case folded,
// nothing after the switch allowed.
const CommandCase CommandCases[] = {
    {"configure", "/c", Opens::Dialog},
    {"run", "/s", Opens::Saver},
    {"empty", "", Opens::Saver},
    {"configure with a window number", "/c:123", Opens::Saver},
    {"configure with a second argument", "/c 123", Opens::Saver},
    {"upper case", "/C", Opens::Saver},
    {"leading blank", " /c", Opens::Saver},
    {"trailing blank", "/c ", Opens::Saver},
    {"preview", "/p 4242", Opens::Saver},
    {"a slash alone", "/", Opens::Saver},
    {"the letter alone", "c", Opens::Saver},
    {"long", std::string(100000, 'c'), Opens::Saver},
    {"long after the switch", "/c" + std::string(70000, ' '), Opens::Saver},
    {"odd bytes", "\xff\xfe\x80/c\x01", Opens::Saver},
    {"Shift-JIS bytes", "\x81\x5e\x63", Opens::Saver},
    {"an embedded zero byte", std::string("/c\0", 3), Opens::Saver},
};

class StartupTest : public ::testing::TestWithParam<CommandCase> {
protected:
    // A failed registration is fatal here, so GoogleTest skips the test body but still calls
    // TearDown.
    void SetUp() override { ASSERT_TRUE(forms::RegisterModule("kazami.scr", temp.path() + "/copies")); }
    void TearDown() override { forms::UnregisterModule(); }

    kazami::testkit::ScopedScreenMetrics screen{1024, 768, forms::Screen::StandardTwipsPerPixel};
    kazami::testkit::TemporaryDirectory temp;
    kazami::testkit::VirtualClock clock;
    // Declared after the clock it refers to, so it is destroyed before it.
    forms::Application app{clock};
};

TEST_P(StartupTest, OpensExactlyOneWindow)
{
    const CommandCase& c = GetParam();
    app.setCommandLine(c.command);
    kazami::Main();
    if (c.opens == Opens::Dialog) {
        ASSERT_TRUE(kazami::Form2::exists());
        EXPECT_TRUE(kazami::Form2::instance().isLoaded());
        EXPECT_TRUE(kazami::Form2::instance().Visible());
        // The saver window is never created: no hidden pointer, no topmost window.
        EXPECT_FALSE(kazami::Form1::exists());
        EXPECT_EQ(app.pointerDisplayCount(), 0);
    } else {
        ASSERT_TRUE(kazami::Form1::exists());
        EXPECT_TRUE(kazami::Form1::instance().isLoaded());
        EXPECT_TRUE(kazami::Form1::instance().Visible());
        EXPECT_FALSE(kazami::Form2::exists());
        // One hide below the dialog's 0; a second hide would fail here as well.
        EXPECT_EQ(app.pointerDisplayCount(), -1);
    }
    EXPECT_EQ(forms::FormRegistry::current().loadedFormCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, StartupTest, ::testing::ValuesIn(CommandCases), kazami::testkit::NameOfCase());

// Runs once, outside the table, so GetParam() must not be called here.
TEST_F(StartupTest, TheDialogOpensBesideARunningSaver)
{
    // Nothing on the dialog path looks for other copies.
    forms::UnregisterModule();
    // The fixture's own registration is gone by now, so the saver registers first and the dialog
    // joins it in the same directory.
    kazami::test::RegisteredChild saver(temp.path() + "/copies");
    ASSERT_TRUE(saver.registered());
    ASSERT_TRUE(forms::RegisterModule("kazami.scr", temp.path() + "/copies", nullptr, forms::ModuleCopy::Dialog));
    app.setCommandLine("/c");
    kazami::Main();
    ASSERT_TRUE(kazami::Form2::exists());
    EXPECT_TRUE(kazami::Form2::instance().Visible());
    EXPECT_FALSE(app.ending());
}

TEST(LauncherCommandLine, JoinsTheArgumentsAfterTheProgramNameWithSingleSpaces)
{
    struct Case {
        std::vector<std::string> argv;
        std::string expected;
    };
    // Empty arguments still get their separator: "" then "/c" gives " /c", which the table above
    // expects to open the saver.
    const Case cases[] = {
        {{"kazami.scr"}, ""},
        {{"kazami.scr", "/s"}, "/s"},
        {{"kazami.scr", "/c"}, "/c"},
        {{"kazami.scr", "/c", "123"}, "/c 123"},
        {{"kazami.scr", "/c:123"}, "/c:123"},
        {{"kazami.scr", "a  b"}, "a  b"},
        {{"kazami.scr", ""}, ""},
        {{"kazami.scr", "", "/c"}, " /c"},
        {{"kazami.scr", "/c", ""}, "/c "},
        {{"/usr/lib/other name", "/c"}, "/c"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // A writable copy, since argv takes char*; it must not change size once the pointers are
        // taken.
        std::vector<std::string> storage = c.argv;
        for (std::string& arg : storage)
            argv.push_back(arg.data());
        // The closing null is not counted: the program name alone gives a count of 1 and two
        // entries.
        argv.push_back(nullptr);
        SCOPED_TRACE("\"" + c.expected + "\"");
        EXPECT_EQ(forms::Launcher::commandLine(static_cast<int>(c.argv.size()), argv.data()), c.expected);
    }
}

} // namespace
