#include "runtime/internal/WindowSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using forms::WindowSystem;
using Kind = WindowSystem::Kind;

struct ChoiceCase {
    const char* name;
    WindowSystem::Environment environment;
    Kind expected;
    // What QT_QPA_PLATFORM is set to for the toolkit; null to leave it.
    const char* platform;
};

// Which displays answer does not matter where no list leaves a choice.
const ChoiceCase Choices[] = {
    {"an X display alone", {nullptr, ":0", nullptr}, Kind::X11, "xcb"},
    {"a Wayland display alone", {nullptr, nullptr, "wayland-1"}, Kind::Wayland, "wayland"},
    {"an empty DISPLAY beside Wayland", {"", "", "wayland-1"}, Kind::Wayland, "wayland"},
    {"both: X11 is taken", {nullptr, ":0", "wayland-1"}, Kind::X11, "xcb"},
    {"neither: X11 says what is missing", {nullptr, nullptr, nullptr}, Kind::X11, "xcb"},
    {"Wayland asked for beside X", {"wayland", ":0", "wayland-1"}, Kind::Wayland, "wayland"},
    {"Wayland with a buffer integration named", {"wayland-egl", nullptr, "wayland-1"}, Kind::Wayland, "wayland-egl"},
    {"X11 asked for beside Wayland", {"xcb", nullptr, "wayland-1"}, Kind::X11, "xcb"},
    {"the headless platform", {"offscreen", ":0", nullptr}, Kind::Other, "offscreen"},
};

TEST(WindowSystem, ChoosesFromTheEnvironment)
{
    for (const ChoiceCase& c : Choices) {
        SCOPED_TRACE(c.name);
        for (const bool answers : {false, true}) {
            const WindowSystem::Choice choice =
                WindowSystem::choose(c.environment, [answers](Kind) { return answers; });
            EXPECT_EQ(choice.kind, c.expected);
            EXPECT_EQ(choice.platform, c.platform);
        }
    }
}

struct ListCase {
    const char* list;
    std::set<Kind> answering;
    Kind expected;
    const char* platform;
};

// A list is tried as the toolkit tries it: the first entry whose display
// answers wins; with none answering the first is taken and reported.
const ListCase Lists[] = {
    {"wayland;xcb", {Kind::X11}, Kind::X11, "xcb"},
    {"wayland;xcb", {Kind::X11, Kind::Wayland}, Kind::Wayland, "wayland"},
    {"xcb;wayland", {Kind::Wayland}, Kind::Wayland, "wayland"},
    {"xcb;wayland", {Kind::X11, Kind::Wayland}, Kind::X11, "xcb"},
    {"wayland;xcb", {}, Kind::Wayland, "wayland"},
    {"wayland-egl;;xcb", {Kind::X11}, Kind::X11, "xcb"},
    {"xcb;", {}, Kind::X11, "xcb"},
    // A platform the run time cannot look for is left to the toolkit, list and all.
    {"wayland;eglfs;xcb", {Kind::X11}, Kind::Other, ""},
};

TEST(WindowSystem, TakesTheFirstPlatformOfAListThatCanBeReached)
{
    for (const ListCase& c : Lists) {
        SCOPED_TRACE(std::string(c.list) + " with " + std::to_string(c.answering.size()) + " answering");
        const WindowSystem::Choice choice =
            WindowSystem::choose({c.list, ":0", "wayland-1"}, [&c](Kind kind) { return c.answering.count(kind) > 0; });
        EXPECT_EQ(choice.kind, c.expected);
        EXPECT_EQ(choice.platform, c.platform);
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
