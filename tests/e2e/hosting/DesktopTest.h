#pragma once

#include "ChildProcess.h"
#include "Stage.h"
#include "TemporaryDirectory.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kazami::e2e {

// A desktop for the real program: a private X server, with or without a
// window manager (openbox) on it.
struct Desktop {
    const char* name;
    bool windowManager;
};

// The desktops the window tests run on, each named for the test's name.
extern const Desktop Desktops[2];
std::string desktopName(const ::testing::TestParamInfo<Desktop>& info);

class DesktopTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override;

    bool managed() const { return GetParam().windowManager; }
    // The program's environment: this display, a run directory of its own.
    std::map<std::string, std::string> environment() const;
    // Runs a command line on this display and returns its output.
    std::string onDisplay(const std::string& command) const;

    // The first visible window that an xdotool search finds, while the
    // process runs and for a while.
    std::optional<std::uint32_t> firstWindow(const std::string& search, ChildProcess& process);
    std::optional<std::uint32_t> windowOf(ChildProcess& process);
    std::optional<std::uint32_t> windowNamed(const std::string& caption, ChildProcess& process);
    bool goneWithin(const std::string& caption, int timeoutMs);
    // Clicks a point given in twips from a window's client corner.
    void clickAt(std::uint32_t window, int xTwips, int yTwips);

    // The program's windows as the tests find them, and the centre of the
    // dialog's introduction button in twips from its client corner.
    static constexpr const char* DialogCaption = "風見スクリーンセーバ";
    static constexpr const char* ViewerCaption = "このプログラムについて";
    static constexpr int IntroductionButtonX = 3120 + 2895 / 2;
    static constexpr int IntroductionButtonY = 2640 + 495 / 2;

    static constexpr int WindowTimeoutMs = 20000;
    static constexpr int PollMs = 50;

    XvfbServer x{{"1024x768"}};
    testkit::TemporaryDirectory runtime;
    std::unique_ptr<XClient> client;
    std::unique_ptr<WindowManager> manager;
};

} // namespace kazami::e2e
