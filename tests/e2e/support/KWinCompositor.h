#pragma once

#include "FakeInput.h"
#include "HeadlessDesktop.h"
#include "PrivateBus.h"

#include <memory>
#include <string>
#include <vector>

namespace kazami::e2e {

// KDE Plasma's compositor for one test: KWin on its virtual back end with a
// rootless Xwayland, a session bus of its own, input through its fake-input
// protocol and screenshots through its ScreenShot2 interface, gone with the
// object. The desktop behind the windows is black: KWin alone draws no
// wallpaper.
//
// The installed kwin_wayland carries a file capability (to raise its own
// limits) that an unprivileged container refuses to execute; the kit runs a
// copy of it without one, which behaves alike but for those limits.
class KWinCompositor : public HeadlessDesktop {
public:
    // `outputs` of `width` x `height` logical pixels each, left to right, at
    // that scale: outputs() and the screenshots are in device pixels.
    explicit KWinCompositor(int width = 1024, int height = 768, int outputs = 1, int scale = 1);
    ~KWinCompositor() override;

    std::string name() const override { return "KWin"; }
    // Unplugs the fake input before KWin ends.
    void stop() override;
    // The session bus, for what a test asks KWin itself.
    const PrivateBus& bus() const { return bus_; }

    bool movePointer(double dx, double dy) override { return input_ && input_->move(dx, dy); }
    bool click() override { return input_ && input_->click(); }
    bool typeKey(const std::string& key) override;
    Snapshot screenshot() const override;

private:
    bool copyBinary();
    bool allowScreenshots();
    bool waitUntilReady();

    PrivateBus bus_;
    std::string binary_;
    std::string readyFile_;
    std::unique_ptr<FakeInput> input_;
    // Why the last screenshot was refused, for the diagnostics.
    mutable std::string screenshotFailure_;
};

} // namespace kazami::e2e
