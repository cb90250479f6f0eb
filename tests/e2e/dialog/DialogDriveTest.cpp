#include "ChildProcess.h"
#include "ClipboardManager.h"
#include "Polling.h"
#include "Stage.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kazami::testkit::TwipsPerPixel;
constexpr int WindowTimeoutSeconds = 20;
constexpr int GoneTimeoutMs = 10000;
constexpr int ExitTimeoutMs = 10000;
constexpr int PollMs = 50;
constexpr int ClipboardTimeoutMs = 10000;
// The toolkit's connection to the X server and the program's own.
constexpr int MostConnections = 2;

const char* const DialogCaption = "風見スクリーンセーバ";
const char* const IntroductionCaption = "このプログラムについて";
const char* const CopyrightCaption = "著作権・再配布について";

// Centres of buttons, in twips from the client area's corner, from the layouts.
struct Point {
    int x;
    int y;
};
constexpr Point OkButton{3120 + 2895 / 2, 2040 + 495 / 2};
constexpr Point CopyrightButton{3120 + 2895 / 2, 3240 + 495 / 2};
constexpr Point BackButton{7440 + 1815 / 2, 4680 + 495 / 2};

class DialogDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        char directory[] = "/tmp/kazami-e2e-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        copies = directory;
        changeLog = copies + "/changes.log";
    }

    void TearDown() override
    {
        std::remove(changeLog.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(copies, ignored);
    }

    std::string xdotool(const std::string& arguments)
    {
        return kazami::e2e::captureOutput("DISPLAY=" + server.display() + " xdotool " + arguments + " 2>/dev/null");
    }

    // The visible window with exactly this caption, waiting for it to appear.
    std::string windowNamed(const std::string& caption)
    {
        std::istringstream found(kazami::e2e::captureOutput(
            "DISPLAY=" + server.display() + " timeout " + std::to_string(WindowTimeoutSeconds)
            + " xdotool search --sync --onlyvisible --name '^" + caption + "$' 2>/dev/null"));
        std::string id;
        found >> id;
        return id;
    }

    // The one visible window of a process, waiting for it to appear.
    std::string visibleWindowOf(pid_t pid)
    {
        std::istringstream found(kazami::e2e::captureOutput(
            "DISPLAY=" + server.display() + " timeout " + std::to_string(WindowTimeoutSeconds)
            + " xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
        std::string id;
        found >> id;
        return id;
    }

    // The window's two title properties as a window manager finds them on the
    // server, decoded by xprop in a UTF-8 locale.
    std::string titleProperties(const std::string& window)
    {
        return kazami::e2e::captureOutput("DISPLAY=" + server.display() + " LC_ALL=C.UTF-8 xprop -id " + window
                                          + " WM_NAME _NET_WM_NAME 2>&1");
    }

    bool goneWithin(const std::string& caption, int timeoutMs)
    {
        return kazami::e2e::pollUntil(
            [&] { return xdotool("search --onlyvisible --name '^" + caption + "$'").empty(); }, timeoutMs, PollMs);
    }

    // No window manager runs here, so the test gives the keyboard to a window itself.
    void pressKeys(const std::string& window, const std::string& keys)
    {
        xdotool("windowfocus --sync " + window);
        xdotool("key --delay 50 " + keys);
    }

    void clickAt(const std::string& window, Point twips)
    {
        std::map<std::string, int> geometry;
        std::istringstream shell(xdotool("getwindowgeometry --shell " + window));
        for (std::string line; std::getline(shell, line);) {
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                geometry[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
        const int x = geometry["X"] + static_cast<int>(twips.x / TwipsPerPixel);
        const int y = geometry["Y"] + static_cast<int>(twips.y / TwipsPerPixel);
        xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // The running program with its dialog and the introduction opened from it.
    struct OpenIntroduction {
        std::unique_ptr<kazami::e2e::ChildProcess> saver;
        std::string dialog;
        std::string introduction;
    };

    // Starts the dialog and opens the introduction from it by keys, as the
    // copying tests begin.
    void openIntroduction(OpenIntroduction& open)
    {
        open.saver = std::make_unique<kazami::e2e::ChildProcess>(
            kazami::e2e::saverPath(), std::vector<std::string>{"/c"},
            std::map<std::string, std::string>{
                {"DISPLAY", server.display()}, {"QT_QPA_PLATFORM", ""}, {"XDG_RUNTIME_DIR", copies}});
        open.dialog = windowNamed(DialogCaption);
        ASSERT_FALSE(open.dialog.empty()) << open.saver->standardError();
        pressKeys(open.dialog, "Tab Return");
        open.introduction = windowNamed(IntroductionCaption);
        ASSERT_FALSE(open.introduction.empty());
    }

    // Closes the introduction by its key and leaves the dialog with OK, as
    // the copying tests end: the program ends with status 0.
    void closeIntroductionAndLeave(OpenIntroduction& open)
    {
        pressKeys(open.introduction, "Escape");
        ASSERT_TRUE(goneWithin(IntroductionCaption, GoneTimeoutMs));
        clickAt(open.dialog, OkButton);
        EXPECT_EQ(open.saver->waitForExit(ExitTimeoutMs), 0) << open.saver->standardError();
    }

    // What the clipboard holds as text, as another program on the desktop reads it.
    std::string clipboard()
    {
        return kazami::e2e::captureOutput("DISPLAY=" + server.display()
                                          + " timeout 5 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null");
    }

    bool clipboardBecomes(const std::string& expected)
    {
        return kazami::e2e::pollUntil([&] { return clipboard() == expected; }, ClipboardTimeoutMs, PollMs);
    }

    std::string changes() const
    {
        std::ifstream file(changeLog);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    kazami::e2e::XvfbServer server{{"1024x768"}, false, kazami::e2e::XvfbServer::Connections::Recorded};
    std::string copies;
    std::string changeLog;
};

// A window manager that reads WM_NAME shows the titles as they are, whatever
// locale the program was started in: the C locale, as hosts and session
// managers often start their programs, or a UTF-8 one. Japanese titles are
// compound text there, as the ICCCM has it (the toolkit alone wrote UTF-8
// bytes as a Latin-1 STRING in the C locale), and UTF-8 in _NET_WM_NAME.
TEST_F(DialogDriveTest, TheTitlesReadTheSameFromTheServerInTheCLocaleAsInAUtf8One)
{
    const auto expected = [](const std::string& caption) {
        return "WM_NAME(COMPOUND_TEXT) = \"" + caption + "\"\n_NET_WM_NAME(UTF8_STRING) = \"" + caption + "\"\n";
    };
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        kazami::e2e::ChildProcess saver(kazami::e2e::saverPath(), {"/c"},
                                        {{"DISPLAY", server.display()},
                                         {"QT_QPA_PLATFORM", ""},
                                         {"XDG_RUNTIME_DIR", copies},
                                         {"LANG", locale},
                                         {"LC_ALL", ""},
                                         {"LC_CTYPE", ""}});
        const std::string dialog = visibleWindowOf(saver.pid());
        ASSERT_FALSE(dialog.empty()) << saver.standardError();
        EXPECT_EQ(titleProperties(dialog), expected(DialogCaption));

        pressKeys(dialog, "Tab Return");
        const std::string introduction = windowNamed(IntroductionCaption);
        ASSERT_FALSE(introduction.empty());
        EXPECT_EQ(titleProperties(introduction), expected(IntroductionCaption));
        saver.signal(SIGTERM);
        EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), kazami::e2e::endedBy(SIGTERM)) << saver.standardError();
    }
}

TEST_F(DialogDriveTest, ReadBothDocumentsByKeysAndPointerThenLeaveWithOk)
{
    kazami::e2e::ChildProcess saver(kazami::e2e::saverPath(), {"/c"},
                                    {{"DISPLAY", server.display()},
                                     {"QT_QPA_PLATFORM", ""},
                                     {"XDG_RUNTIME_DIR", copies},
                                     {"KAZAMI_CHANGE_LOG", changeLog}});

    const std::string dialog = windowNamed(DialogCaption);
    ASSERT_FALSE(dialog.empty()) << saver.standardError();

    // The focus starts on "ＯＫ"; Tab moves it to the introduction's button.
    pressKeys(dialog, "Tab Return");
    const std::string introduction = windowNamed(IntroductionCaption);
    ASSERT_FALSE(introduction.empty());
    pressKeys(introduction, "Next Escape");
    ASSERT_TRUE(goneWithin(IntroductionCaption, GoneTimeoutMs));

    clickAt(dialog, CopyrightButton);
    const std::string copyright = windowNamed(CopyrightCaption);
    ASSERT_FALSE(copyright.empty());
    clickAt(copyright, BackButton);
    ASSERT_TRUE(goneWithin(CopyrightCaption, GoneTimeoutMs));

    clickAt(dialog, OkButton);
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), 0) << saver.standardError();

    // The viewer got each document under its title, and the wait notice came
    // and went around each opening.
    const std::string log = changes();
    EXPECT_NE(log.find(std::string("Form3 Caption 0.0 ") + IntroductionCaption), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Form3 Caption 0.0 ") + CopyrightCaption), std::string::npos) << log;
    size_t shown = 0;
    size_t hidden = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        shown += line.find(" Label6 Visible 1.0") != std::string::npos;
        hidden += line.find(" Label6 Visible 0.0") != std::string::npos;
    }
    EXPECT_EQ(shown, 2u);
    // Once at creation, then after each opening.
    EXPECT_EQ(hidden, 3u);
}

// The viewer's text as the program builds it: every line of the document
// after its own carriage return and line feed.
std::string viewerText(const std::string& document)
{
    std::ifstream file(std::string(KAZAMI_SOURCE_DIR) + "/assets/documents/" + document, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string lines = content.str();
    if (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    std::string text;
    std::istringstream split(lines);
    for (std::string line; std::getline(split, line);)
        text += "\r\n" + line;
    return text;
}

TEST_F(DialogDriveTest, SelectAllAndCopyInTheViewerGiveTheDocumentToOtherProgramsAndTypingChangesNothing)
{
    OpenIntroduction open;
    ASSERT_NO_FATAL_FAILURE(openIntroduction(open));
    const std::string expected = viewerText("introduction.txt");
    ASSERT_GT(expected.size(), 1000u);

    pressKeys(open.introduction, "ctrl+a ctrl+c");
    EXPECT_TRUE(clipboardBecomes(expected))
        << "the clipboard holds " << clipboard().size() << " bytes, the viewer " << expected.size();

    // Typing, deleting, pasting and Enter leave the text as it was: copied
    // again, it is the same document. Another program takes the clipboard
    // first, so only the second copy can put the document back.
    kazami::e2e::captureOutput("printf other | DISPLAY=" + server.display()
                               + " xclip -selection clipboard -i >/dev/null 2>&1");
    ASSERT_TRUE(clipboardBecomes("other"));
    pressKeys(open.introduction, "x Delete BackSpace Return ctrl+v shift+Insert ctrl+x");
    pressKeys(open.introduction, "ctrl+Home shift+ctrl+End ctrl+Insert");
    EXPECT_TRUE(clipboardBecomes(expected)) << "the clipboard holds " << clipboard().size() << " bytes";

    ASSERT_NO_FATAL_FAILURE(closeIntroductionAndLeave(open));
}

// With a clipboard manager on the desktop, what was copied in the viewer
// stays on the clipboard after the program ends: on its way out the program
// asks the manager to save it, and the manager gets the document's text.
// The request goes over a connection the program has had all along: no
// more than two are opened, the toolkit's and the program's own.
TEST_F(DialogDriveTest, ACopyInTheViewerIsHandedToTheClipboardManagerWhenTheProgramEnds)
{
    kazami::e2e::ClipboardManager manager(server.display());
    ASSERT_TRUE(manager.running());
    OpenIntroduction open;
    ASSERT_NO_FATAL_FAILURE(openIntroduction(open));
    const std::string expected = viewerText("introduction.txt");
    pressKeys(open.introduction, "ctrl+a ctrl+c");
    ASSERT_TRUE(clipboardBecomes(expected));
    EXPECT_EQ(manager.saveRequests(), 0) << "the clipboard was handed over before the program ended";

    ASSERT_NO_FATAL_FAILURE(closeIntroductionAndLeave(open));
    EXPECT_EQ(manager.saveRequests(), 1);
    const std::vector<std::string> targets = manager.savedTargets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "UTF8_STRING"), targets.end());
    EXPECT_TRUE(manager.savedText() == expected)
        << "the manager saved " << manager.savedText().size() << " bytes of the viewer's " << expected.size();
    EXPECT_LE(server.connectionsOpenedBy(open.saver->pid()), MostConnections);
    EXPECT_GE(server.connectionsOpenedBy(open.saver->pid()), 1)
        << "the server kept no record of the program's connections";
}

} // namespace
