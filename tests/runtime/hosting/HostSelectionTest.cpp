/*
 * Runs tables of text through HostSelection: first the parser that turns one string into an
 * optional window id, then the chooser that turns arguments and an environment value into a kind,
 * an id and an error text. Both take their input as parameters, so no row reads or changes the
 * real environment. A null environment means the variable is unset.
 */
#include "runtime/internal/HostSelection.h"

#include <gtest/gtest.h>

#include <optional>

namespace forms {
namespace {

TEST(HostSelectionTest, ReadsWindowIdsInDecimalAndHexadecimalOnly)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> id;
    };
    // The upper limit is 0x1fffffff: one more is refused, and so are numbers too long for 32 bits.
    // White space may surround the number but not split it.
    const Case cases[] = {
        {"0x1a00007", 0x1a00007},
        {"0X1A00007", 0x1a00007},
        {"27262983", 27262983},
        {" 0x400008\n", 0x400008},
        {"007", 7},
        {"0x1fffffff", 0x1fffffff},
        {"0x20000000", std::nullopt},
        {"0xffffffffffffffff1", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"0", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"blue", std::nullopt},
        {"12ab", std::nullopt},
        {"0x12zz", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostSelection::parseWindowId(c.text), c.id) << '"' << c.text << '"';
}

TEST(HostSelectionTest, ChoosesTheHostFromTheCommandLineAndTheEnvironment)
{
    using Kind = HostSelection::Kind;
    struct Case {
        std::vector<std::string> args;
        const char* environment;
        Kind kind;
        std::uint32_t id;
    };
    // The rows fix the precedence. An id argument beats the environment, "/c" and "-root"; the
    // environment beats "-root" but not "/c". Bad environment text makes even "-root" invalid.
    const Case cases[] = {
        {{"/s"}, nullptr, Kind::OwnWindow, 0},
        {{}, nullptr, Kind::OwnWindow, 0},
        {{"/c"}, "0x400008", Kind::OwnWindow, 0},
        {{"/s"}, "0x400008", Kind::Window, 0x400008},
        {{}, "", Kind::OwnWindow, 0},
        {{"--root"}, "4194312", Kind::Window, 4194312},
        {{"-root"}, nullptr, Kind::RootWindow, 0},
        {{"-window-id", "0x600001"}, nullptr, Kind::Window, 0x600001},
        {{"--window-id", "123"}, "0x400008", Kind::Window, 123},
        {{"--window-id=0x77"}, nullptr, Kind::Window, 0x77},
        {{"-root", "-window-id", "9"}, nullptr, Kind::Window, 9},
        {{"-window-id"}, nullptr, Kind::Invalid, 0},
        {{"-window-id", "blue"}, nullptr, Kind::Invalid, 0},
        {{"-root"}, "nothing", Kind::Invalid, 0},
        {{"/c", "-window-id", "9"}, nullptr, Kind::Window, 9},
    };
    for (const Case& c : cases) {
        const HostSelection selection = HostSelection::choose(c.args, c.environment, "/c");
        SCOPED_TRACE(::testing::PrintToString(c.args) + " / " + (c.environment ? c.environment : "(unset)"));
        EXPECT_EQ(selection.kind, c.kind);
        EXPECT_EQ(selection.windowId, c.id);
        // An error text must come with Invalid and with no other kind.
        EXPECT_EQ(selection.error.empty(), c.kind != Kind::Invalid);
    }
}

} // namespace
} // namespace forms
