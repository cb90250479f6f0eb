#include "SaverStart.h"
#include "TemporaryDirectory.h"
#include "TestSeed.h"

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kazami;
using namespace kazami::faults;
using kazami::e2e::endedBy;

namespace {

constexpr int CommandLines = 200;
// Copies started at once; each has a display of its own, since a display
// runs one show.
constexpr int Batch = 10;
constexpr int WindowTimeoutSeconds = 20;
constexpr int ExitTimeoutMs = 5000;
// How long a command that needs no window may run before the shell stops
// it: a program that blanked the screen instead would never end by itself.
constexpr const char* AnswerTimeout = "timeout 30 ";
// The status of a command line with an unknown option, as of a host's window
// that cannot be used.
constexpr int UnknownOptionStatus = 2;
// One argument may be at most 128 KiB long on Linux.
constexpr size_t LongestArgument = 100000;
constexpr size_t ManyArguments = 2000;
// Bytes of each argument that a failure message shows.
constexpr size_t ShownBytes = 40;

const char* const SaverCaption = "Form1";
const char* const DialogCaption = "風見スクリーンセーバ";
const char* const ConfigureSwitch = "/c";

using Args = std::vector<std::string>;
using Random = std::mt19937;

std::string bytes(Random& random, size_t count, int lowest)
{
    std::uniform_int_distribution<int> byte(lowest, 255);
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += static_cast<char>(byte(random));
    return text;
}

size_t upTo(Random& random, size_t most) { return std::uniform_int_distribution<size_t>(1, most)(random); }

// Kinds of command line, each drawn with its own random parts. Bytes are
// never 0, which no argument can hold.
const std::function<Args(Random&)> Kinds[] = {
    [](Random&) { return Args{ConfigureSwitch}; },
    [](Random&) { return Args{}; },
    [](Random&) { return Args{""}; },
    [](Random& r) {
        const char* const suffixes[] = {":", ":1234", " ", "c", "\t", "\xff", "/c", "\n"};
        return Args{std::string(ConfigureSwitch) + suffixes[upTo(r, std::size(suffixes)) - 1]};
    },
    [](Random& r) { return Args{std::string(ConfigureSwitch) + bytes(r, upTo(r, 8), 1)}; },
    [](Random& r) { return Args{bytes(r, upTo(r, 8), 1) + ConfigureSwitch}; },
    [](Random&) {
        return Args{ConfigureSwitch, ""};
    },
    [](Random&) {
        return Args{"", ConfigureSwitch};
    },
    [](Random&) {
        return Args{ConfigureSwitch, "1234"};
    },
    [](Random& r) {
        const char* const switches[] = {"/s", "/S", "/C", "-c", "/p", "/a", "c", "/"};
        return Args{switches[upTo(r, std::size(switches)) - 1]};
    },
    // Options the toolkit would act on if it were given the command line.
    [](Random& r) {
        const Args options[] = {
            {"-platform", "offscreen"},      {"-display", ":999"},      {"--help", "--version"}, {"-reverse"},
            {"-qwindowgeometry", "1x1+0+0"}, {"-style", "nonexistent"}, {"-session", "x"}};
        return options[upTo(r, std::size(options)) - 1];
    },
    [](Random& r) {
        Args args;
        for (size_t i = upTo(r, 4); i > 0; --i)
            args.push_back(bytes(r, upTo(r, 64), 1));
        return args;
    },
    [](Random& r) { return Args{bytes(r, upTo(r, LongestArgument), 1)}; },
    [](Random& r) { return Args{std::string(upTo(r, LongestArgument), '/')}; },
    [](Random& r) { return Args(upTo(r, ManyArguments), ConfigureSwitch); },
    [](Random&) {
        return Args{"%s%s%n%x", "風見", "\xe9\xa2\xa8"};
    },
};

// The start-up rule: the text after the program's name, its arguments
// joined by single spaces, opens the about dialog when it is exactly "/c".
// A word beginning with "--" that the program does not know opens no window
// at all (null): it is answered in the terminal. The hosts' switches and the
// terminal's options are the words it knows.
const char* expectedCaption(const Args& args)
{
    const std::string known[] = {"--help", "--version",  "--add-to-xscreensaver", "--remove-from-xscreensaver",
                                 "--root", "--window-id"};
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-window-id" || args[i] == "--window-id") {
            ++i;
            continue;
        }
        if (args[i].rfind("--", 0) == 0 && args[i].rfind("--window-id=", 0) != 0
            && std::find(std::begin(known), std::end(known), args[i]) == std::end(known))
            return nullptr;
    }
    std::string text;
    for (size_t i = 0; i < args.size(); ++i)
        text += (i ? " " : "") + args[i];
    return text == ConfigureSwitch ? DialogCaption : SaverCaption;
}

std::string describe(const Args& args)
{
    std::string text = std::to_string(args.size()) + " argument(s):";
    for (const std::string& arg : args) {
        text += " [";
        for (size_t i = 0; i < arg.size() && i < ShownBytes; ++i) {
            const unsigned char c = static_cast<unsigned char>(arg[i]);
            if (c >= 0x20 && c < 0x7f) {
                text += static_cast<char>(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                text += escaped;
            }
        }
        text += arg.size() > ShownBytes ? "... (" + std::to_string(arg.size()) + " bytes)]" : "]";
    }
    return text;
}

} // namespace

// The options for a terminal are answered before any display is opened: with
// no display at all, and with one that does not answer. The same words with
// anything beside them are a host's command line and start the saver, which
// then finds no display.
TEST(CommandLines, TheTerminalOptionsAreAnsweredWithoutADisplay)
{
    const struct {
        const char* arguments;
        const char* printed;
    } cases[] = {
        {"--help", "Usage: kazami.scr "},
        {"-h", "Usage: kazami.scr "},
        {"--version", "kazami "},
    };
    for (const char* display : {"", "DISPLAY=:9999 WAYLAND_DISPLAY=none"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.arguments) + " " + display);
            const std::string output =
                e2e::captureOutput("env -i PATH=/usr/bin:/bin " + std::string(display) + " " + e2e::saverPath() + " "
                                   + c.arguments + " 2>&1; echo \"status=$?\"");
            EXPECT_EQ(output.rfind(c.printed, 0), 0u) << output;
            EXPECT_NE(output.find("\nstatus=0\n"), std::string::npos) << output;
        }
        const std::string saver = e2e::captureOutput("env -i PATH=/usr/bin:/bin " + std::string(display) + " "
                                                     + e2e::saverPath() + " --help /s 2>&1; echo \"status=$?\"");
        EXPECT_NE(saver.find("cannot open the display"), std::string::npos) << saver;
        EXPECT_NE(saver.find("\nstatus=1\n"), std::string::npos) << saver;
    }
}

TEST(CommandLines, NeverCrashAndOpenTheWindowTheRuleGives)
{
    std::vector<std::unique_ptr<e2e::XvfbServer>> displays;
    for (int i = 0; i < Batch; ++i) {
        displays.push_back(std::make_unique<e2e::XvfbServer>());
        ASSERT_TRUE(displays.back()->running());
    }
    Random random(testSeed("CommandLines.NeverCrashAndOpenTheWindowTheRuleGives"));

    std::vector<Args> lines;
    // Every kind at least once, then kinds at random.
    for (const auto& kind : Kinds)
        lines.push_back(kind(random));
    while (lines.size() < CommandLines)
        lines.push_back(Kinds[upTo(random, std::size(Kinds)) - 1](random));

    for (size_t first = 0; first < lines.size(); first += Batch) {
        struct Start {
            const Args* args;
            std::unique_ptr<kazami::testkit::TemporaryDirectory> copies;
            std::unique_ptr<SaverStart> saver;
        };
        std::vector<Start> starts;
        for (size_t i = first; i < lines.size() && i < first + Batch; ++i) {
            Start start{&lines[i], std::make_unique<kazami::testkit::TemporaryDirectory>(), nullptr};
            start.saver = std::make_unique<SaverStart>(displays[i - first]->display(), start.copies->path(), lines[i]);
            starts.push_back(std::move(start));
        }
        for (Start& start : starts) {
            const char* caption = expectedCaption(*start.args);
            if (!caption) {
                const std::optional<int> status = start.saver->process().waitForExit(ExitTimeoutMs);
                EXPECT_EQ(status, std::optional<int>(UnknownOptionStatus)) << describe(*start.args);
                continue;
            }
            EXPECT_TRUE(start.saver->showsWindow(caption, WindowTimeoutSeconds))
                << describe(*start.args) << ": no window \"" << caption << "\"; "
                << start.saver->process().standardError();
            start.saver->process().signal(SIGTERM);
            const std::optional<int> status = start.saver->process().waitForExit(ExitTimeoutMs);
            ASSERT_TRUE(status.has_value()) << describe(*start.args) << ": still running after SIGTERM";
            EXPECT_EQ(*status, endedBy(SIGTERM))
                << describe(*start.args) << ": not ended by its SIGTERM; " << start.saver->process().standardError();
        }
    }
}

// At a terminal the program speaks under the name it was run by: the command
// on the PATH is "kazami", the hack's file "kazami.scr". A word beginning
// with "--" that it does not know is a typing slip: one line, status 2, and
// no window, even where a display answers; with one dash it is a host's
// command line and starts the show, as every other does.
TEST(CommandLines, TheProgramSpeaksUnderTheNameItWasRunByAndAnswersAnUnknownLongOptionWithoutAWindow)
{
    e2e::XvfbServer server;
    ASSERT_TRUE(server.running());
    kazami::testkit::TemporaryDirectory place;
    const std::string command = place.path() + "/kazami";
    ASSERT_EQ(symlink(e2e::saverPath().c_str(), command.c_str()), 0);

    const struct {
        std::string program;
        const char* name;
    } programs[] = {{command, "kazami"}, {e2e::saverPath(), "kazami.scr"}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        const std::string noDisplay = e2e::captureOutput(AnswerTimeout + std::string("env -i PATH=/usr/bin:/bin ")
                                                         + p.program + " /s 2>&1; echo \"status=$?\"");
        EXPECT_EQ(noDisplay.rfind(std::string(p.name) + ": cannot open the display", 0), 0u) << noDisplay;
        EXPECT_NE(noDisplay.find("\nstatus=1\n"), std::string::npos) << noDisplay;

        const std::string typed =
            e2e::captureOutput(AnswerTimeout + std::string("env -i PATH=/usr/bin:/bin DISPLAY=") + server.display()
                               + " " + p.program + " --hlep 2>&1 >/dev/null; echo \"status=$?\"");
        EXPECT_EQ(typed.rfind(std::string(p.name) + ": unknown option --hlep; usage: " + p.name + " [/s | /c", 0), 0u)
            << typed;
        EXPECT_NE(typed.find("\nstatus=2\n"), std::string::npos) << typed;

        const std::string listed =
            e2e::captureOutput(AnswerTimeout + std::string("env -i PATH=/usr/bin:/bin HOME=") + place.path() + " "
                               + p.program + " --remove-from-xscreensaver 2>&1");
        EXPECT_EQ(listed.rfind(std::string(p.name) + ": there is no ", 0), 0u) << listed;
    }

    kazami::testkit::TemporaryDirectory copies;
    SaverStart slip(server.display(), copies.path(), {"--hlep"});
    const std::optional<int> status = slip.process().waitForExit(ExitTimeoutMs);
    ASSERT_EQ(status, std::optional<int>(UnknownOptionStatus)) << slip.process().standardError();
    EXPECT_FALSE(slip.hasWindow());
    const std::string said = slip.process().standardError();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    SaverStart oneDash(server.display(), copies.path(), {"-hlep"});
    EXPECT_TRUE(oneDash.showsWindow(SaverCaption, WindowTimeoutSeconds)) << oneDash.process().standardError();
}
