#include "ChildProcess.h"
#include "TemporaryDirectory.h"
#include "VisibleWindows.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <string>

using namespace kazami;

namespace {

constexpr int WindowTimeoutSeconds = 20;
const char* const MissingFace = "is not installed";

struct LocaleCase {
    const char* name;
    std::map<std::string, std::string> environment;
    // Whether the report is expected; the test fails if it is absent when true or present when
    // false.
    bool facesMissing;
};

} // namespace

// The line that names a missing design face comes where a face is missing,
// and only there: under a Japanese locale the font database lists the
// Mincho face under its Japanese name, which is the same face.
TEST(FontLine, NamesAMissingFaceOnlyWhereOneIsMissing)
{
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    kazami::testkit::TemporaryDirectory scratch;
    // A font configuration that finds no font at all.
    const std::string noFonts = scratch.path() + "/fonts.conf";
    std::ofstream(noFonts) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig/>\n";
    const LocaleCase cases[] = {
        {"the C locale", {{"LANG", "C"}}, false},
        {"LANG=ja_JP.UTF-8", {{"LANG", "ja_JP.UTF-8"}}, false},
        {"LC_ALL=ja_JP.EUC-JP", {{"LC_ALL", "ja_JP.EUC-JP"}}, false},
        {"no fonts installed", {{"FONTCONFIG_FILE", noFonts}}, true},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        kazami::testkit::TemporaryDirectory copies;
        std::map<std::string, std::string> environment = {{"DISPLAY", x.display()},
                                                          {"QT_QPA_PLATFORM", ""},
                                                          {"XDG_RUNTIME_DIR", copies.path()},
                                                          {"KAZAMI_CHANGE_LOG", ""},
                                                          {"LANG", ""},
                                                          {"LC_ALL", ""},
                                                          {"FONTCONFIG_FILE", ""}};
        for (const auto& [name, value] : c.environment)
            environment[name] = value;
        e2e::ChildProcess saver(e2e::saverPath(), {"/s"}, environment);
        ASSERT_FALSE(e2e::visibleWindowsOf(x.display(), saver.pid(), "Form1", WindowTimeoutSeconds).empty())
            << saver.standardError();
        saver.signal(SIGTERM);
        ASSERT_TRUE(saver.waitForExit(e2e::PromptExitMs).has_value());
        const std::string errors = saver.standardError();
        EXPECT_EQ(errors.find(MissingFace) != std::string::npos, c.facesMissing) << errors;
    }
}
