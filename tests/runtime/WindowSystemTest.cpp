#include "runtime/internal/WindowSystem.h"

#include <gtest/gtest.h>

namespace {

using forms::WindowSystem;
using Kind = WindowSystem::Kind;

struct ChoiceCase {
    const char* name;
    WindowSystem::Environment environment;
    Kind expected;
};

const ChoiceCase Choices[] = {
    {"an X display alone", {nullptr, ":0", nullptr}, Kind::X11},
    {"a Wayland display alone", {nullptr, nullptr, "wayland-1"}, Kind::Wayland},
    {"an empty DISPLAY beside Wayland", {"", "", "wayland-1"}, Kind::Wayland},
    {"both: X11 is taken", {nullptr, ":0", "wayland-1"}, Kind::X11},
    {"neither: X11 says what is missing", {nullptr, nullptr, nullptr}, Kind::X11},
    {"Wayland asked for beside X", {"wayland", ":0", "wayland-1"}, Kind::Wayland},
    {"Wayland with a buffer integration named", {"wayland-egl", nullptr, "wayland-1"}, Kind::Wayland},
    {"X11 asked for beside Wayland", {"xcb", nullptr, "wayland-1"}, Kind::X11},
    {"the headless platform", {"offscreen", ":0", nullptr}, Kind::Other},
};

TEST(WindowSystem, ChoosesFromTheEnvironment)
{
    for (const ChoiceCase& c : Choices) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowSystem::choose(c.environment), c.expected);
    }
}

TEST(WindowSystem, FindsTheWaylandSocketAsAClientLibraryWould)
{
    EXPECT_EQ(WindowSystem::waylandSocketPath("wayland-1", "/run/user/1000"), "/run/user/1000/wayland-1");
    EXPECT_EQ(WindowSystem::waylandSocketPath("/tmp/desk/wayland-0", "/run/user/1000"), "/tmp/desk/wayland-0");
    EXPECT_EQ(WindowSystem::waylandSocketPath("/tmp/desk/wayland-0", nullptr), "/tmp/desk/wayland-0");
    EXPECT_EQ(WindowSystem::waylandSocketPath("wayland-1", nullptr), "");
    EXPECT_EQ(WindowSystem::waylandSocketPath("", "/run/user/1000"), "/run/user/1000/wayland-0");
    EXPECT_EQ(WindowSystem::waylandSocketPath(nullptr, nullptr), "");
}

} // namespace
