/*
 * Takes the display server away from a running saver and checks how the program ends. Each case
 * builds a DisplayUnderTest, which starts its server at construction, supplies the program's
 * environment and arguments, and waits in ready() until the wanted window is up. The test then
 * calls stop() and judges the exit status, standard error and the files left in two fresh
 * directories. The order matters: the environment is taken from a running server, and stopping
 * before ready() would test a start without a display instead of a loss.
 */
#include "ChildProcess.h"
#include "CoreFilesAllowed.h"
#include "Polling.h"
#include "Snapshot.h"
#include "SwayCompositor.h"
#include "TemporaryDirectory.h"
#include "VisibleWindows.h"
#include "WorkingDirectory.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kazami;
using namespace kazami::e2e;

namespace {

constexpr int ReadyTimeoutMs = 15000;
constexpr int ExitTimeoutMs = 10000;
constexpr int WindowTimeoutSeconds = 15;
constexpr int LostDisplayStatus = 1;
// The host window is filled with this colour, so drawsOnScreen() can tell that the show has
// covered it: not one pixel of it may be left.
constexpr std::uint32_t HostRgb = 0x336699;
const PixelRect HostRect{100, 80, 800, 600};

const char* const DialogCaption = "風見スクリーンセーバ";
const char* const IntroductionCaption = "このプログラムについて";

// Every file under `directory`: the copy's registration, while it runs or
// had it been left behind.
std::vector<std::string> filesUnder(const std::string& directory)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        // Directories are skipped, so an empty one left behind does not count as a registration.
        if (!entry.is_directory())
            found.push_back(entry.path().string());
    }
    return found;
}

std::string xdotool(const std::string& display, const std::string& arguments)
{
    // The timeout bounds an xdotool call that would wait for a window or a focus change that never
    // comes. Its errors are dropped, so callers must check the effect on the screen.
    return captureOutput("DISPLAY=" + display + " timeout " + std::to_string(WindowTimeoutSeconds) + " xdotool "
                         + arguments + " 2>/dev/null");
}

bool visibleWindowNamed(const std::string& display, pid_t pid, const std::string& caption)
{
    return !visibleWindowsOf(display, pid, caption, WindowTimeoutSeconds).empty();
}

// The middle of a screen of the test's X server has something lit.
bool drawsOnScreen(XClient& client, const PixelRect& area)
{
    return pollUntil(
        [&] {
            // An empty snapshot counts as not ready yet and is taken again until the time runs
            // out.
            const Snapshot shot = client.snapshot();
            return !shot.empty() && shot.litBounds(area).has_value() && shot.countOf(area, HostRgb) == 0;
        },
        ReadyTimeoutMs);
}

// One display server under one kind of window of the program.
class DisplayUnderTest {
public:
    virtual ~DisplayUnderTest() = default;
    virtual bool running() const = 0;
    virtual std::map<std::string, std::string> environment() const = 0;
    virtual std::vector<std::string> arguments() const = 0;
    // Waits until the program shows what the case is about.
    virtual bool ready(ChildProcess& program) = 0;
    virtual void stop() = 0;
    // The name the program's line must give.
    virtual std::string name() const = 0;
    // Whether the program counts itself among the running copies; a copy in
    // a host's window is the host's to manage and does not.
    virtual bool registers() const { return true; }
};

enum class OnX { Show, ToolkitDrawnShow, HostedShow, Dialog, Viewer };

// An X server with one of the OnX windows. Show and ToolkitDrawnShow share arguments and readiness
// and differ only in the environment; Dialog and Viewer start alike and part in ready().
class XDisplay : public DisplayUnderTest {
public:
    explicit XDisplay(OnX what)
        : what_(what)
    {
        if (!server_.running())
            return;
        client_ = std::make_unique<XClient>(server_.display());
        if (what_ == OnX::HostedShow)
            host_ = client_->createWindow(HostRect, HostRgb);
    }
    // The server is tested first because client_ stays null when it did not start.
    bool running() const override { return server_.running() && client_->connected(); }
    std::map<std::string, std::string> environment() const override
    {
        std::map<std::string, std::string> variables = {
            {"DISPLAY", server_.display()},
            {"QT_QPA_PLATFORM", ""},
            {"XSCREENSAVER_WINDOW", ""},
            {"KAZAMI_TOOLKIT_DRAWING", what_ == OnX::ToolkitDrawnShow ? "1" : ""},
        };
        return variables;
    }
    std::vector<std::string> arguments() const override
    {
        switch (what_) {
        case OnX::HostedShow: {
            char id[16];
            // The longest text is 0x with eight hex digits and the closing zero, 11 bytes, so 16
            // are enough; a host_ of 0x200001 gives "0x200001".
            std::snprintf(id, sizeof id, "0x%x", host_);
            return {"-window-id", id};
        }
        case OnX::Dialog:
        case OnX::Viewer: return {"/c"};
        default: return {"/s"};
        }
    }
    bool ready(ChildProcess& program) override
    {
        const std::string& display = server_.display();
        switch (what_) {
        // The show is judged by its pixels alone here, since it draws inside a window that belongs
        // to the test's client and not to the program.
        case OnX::HostedShow: return drawsOnScreen(*client_, HostRect);
        case OnX::Dialog: return visibleWindowNamed(display, program.pid(), DialogCaption);
        case OnX::Viewer:
            if (!visibleWindowNamed(display, program.pid(), DialogCaption))
                return false;
            // The focus starts on "ＯＫ"; Tab moves it to the introduction's button.
            xdotool(display,
                    "search --onlyvisible --pid " + std::to_string(program.pid()) + " --name '^"
                        + std::string(DialogCaption) + "' windowfocus --sync key --delay 50 Tab Return");
            // The output of the key presses is ignored; if they missed the button, this wait fails
            // instead.
            return visibleWindowNamed(display, program.pid(), IntroductionCaption);
        default:
            // Both are needed: a window can be visible before anything is drawn in it.
            return visibleWindowNamed(display, program.pid(), "Form1") && drawsOnScreen(*client_, StageOnDefaultScreen);
        }
    }
    void stop() override { server_.stop(); }
    std::string name() const override { return server_.display(); }
    bool registers() const override { return what_ != OnX::HostedShow; }

private:
    OnX what_;
    // Declared before client_, so the client is destroyed before the server it is connected to.
    XvfbServer server_;
    std::unique_ptr<XClient> client_;
    std::uint32_t host_ = 0;
};

class WaylandDisplay : public DisplayUnderTest {
public:
    bool running() const override { return sway_.running(); }
    // The run directory and the change log are the case's own to set.
    std::map<std::string, std::string> environment() const override { return sway_.saverEnvironment(""); }
    std::vector<std::string> arguments() const override { return {"/s"}; }
    bool ready(ChildProcess& program) override
    {
        const PixelRect output = sway_.outputs().front();
        return pollUntil(
                   [&] {
                       // A program that has ended stops the polling early; the check after the
                       // poll then turns that into a failure, without waiting out the full time.
                       if (!program.running())
                           return true;
                       const Snapshot shot = sway_.screenshot();
                       // Ready means no background pixel is left on the output and something on it
                       // is lit, so a wholly black cover is not enough.
                       return !shot.empty() && shot.countOf(output, SwayCompositor::BackgroundRgb) == 0
                           && shot.litBounds(output).has_value();
                   },
                   ReadyTimeoutMs)
            && program.running();
    }
    void stop() override { sway_.stop(); }
    std::string name() const override { return sway_.socketPath(); }

private:
    SwayCompositor sway_;
};

} // namespace

// However the display goes (a session that ends, a server that crashes),
// the program ends at once with status 1 and one line naming the display:
// no signal, no core left behind, and its copy no longer registered.
TEST(DisplayLoss, EndsWithStatusOneAndOneLineUnderEveryKindOfWindow)
{
    struct Case {
        const char* name;
        // A function and not a finished object, so each server starts when its case is reached and
        // is gone before the next one starts.
        std::function<std::unique_ptr<DisplayUnderTest>()> make;
    };
    const Case cases[] = {
        {"the show drawn by the X server", [] { return std::make_unique<XDisplay>(OnX::Show); }},
        {"the show drawn by the toolkit", [] { return std::make_unique<XDisplay>(OnX::ToolkitDrawnShow); }},
        {"the show in a host's window", [] { return std::make_unique<XDisplay>(OnX::HostedShow); }},
        {"the about dialog", [] { return std::make_unique<XDisplay>(OnX::Dialog); }},
        {"the text viewer", [] { return std::make_unique<XDisplay>(OnX::Viewer); }},
        {"the show on Wayland", [] { return std::make_unique<WaylandDisplay>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DisplayUnderTest> display = c.make();
        ASSERT_TRUE(display->running());
        testkit::TemporaryDirectory runtime;
        testkit::TemporaryDirectory workingDirectory;
        faults::WorkingDirectory inside(workingDirectory.path());
        ASSERT_TRUE(inside.entered());
        // The core limit and the working directory are inherited by a child, so both must be set
        // before the program starts.
        faults::CoreFilesAllowed cores;
        std::map<std::string, std::string> environment = display->environment();
        environment["XDG_RUNTIME_DIR"] = runtime.path();
        environment["KAZAMI_CHANGE_LOG"] = "";
        ChildProcess program(saverPath(), display->arguments(), environment);
        ASSERT_TRUE(display->ready(program)) << program.standardError();
        // Proves that the registration was there while the program ran; without this, finding the
        // directory empty at the end would say nothing.
        ASSERT_EQ(filesUnder(runtime.path()).empty(), !display->registers());

        display->stop();
        const std::optional<int> status = program.waitForExit(ExitTimeoutMs);
        ASSERT_TRUE(status.has_value()) << "still running after its display went";
        // A death by signal is reported as SignalStatusBase plus the signal's number, so the
        // subtraction gives the number back.
        EXPECT_LT(*status, SignalStatusBase) << "ended by signal " << *status - SignalStatusBase;
        EXPECT_EQ(*status, LostDisplayStatus);
        const std::string errors = program.standardError();
        // The first line break must be the last character: "abc\n" has it at 3, and its size less
        // 1 is 3. Empty text gives npos on both sides, and it is the next check, for the display's
        // name, that rejects it.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
        EXPECT_NE(errors.find(display->name()), std::string::npos) << errors;
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(workingDirectory.entries().empty()) << "left " << workingDirectory.entries().front();
        EXPECT_EQ(filesUnder(runtime.path()), std::vector<std::string>{});
    }
}
