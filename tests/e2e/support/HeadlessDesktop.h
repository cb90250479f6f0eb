#pragma once

#include "ChildProcess.h"
#include "Desktop.h"
#include "TemporaryDirectory.h"

#include <memory>
#include <string>
#include <vector>

namespace kazami::e2e {

// What every compositor that the kit starts for one test holds alike: a
// home of its own with a private runtime directory in it, the socket that
// its clients take, its Xwayland, its outputs and the compositor's process.
// The desktops differ in how they start and in their input and screenshots;
// this carries the rest once.
class HeadlessDesktop : public Desktop {
public:
    // Ends the compositor, when the desktop's own destructor has not.
    ~HeadlessDesktop() override;
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    bool running() const override { return ready_; }
    // Why the start failed, and what the compositor wrote to its standard
    // error.
    std::string diagnostics() const override;
    // Asks the compositor to end and kills it when it lingers. A desktop
    // that runs more programs ends them first and then calls this.
    void stop() override;
    const std::string& socketPath() const override { return socketPath_; }
    const XwaylandServer& xwayland() const override { return xwayland_; }
    const std::vector<PixelRect>& outputs() const override { return outputs_; }

protected:
    // Makes the home (its folder's name starts with `homePrefix`) and the
    // runtime directory in it, open to this user alone, where the compositor
    // is to open the socket named `socketName`.
    HeadlessDesktop(const std::string& homePrefix, const std::string& socketName);

    kazami::testkit::TemporaryDirectory home_;
    std::string runtimeDirectory_;
    std::string socketPath_;
    XwaylandServer xwayland_;
    std::vector<PixelRect> outputs_;
    std::unique_ptr<ChildProcess> compositor_;
    std::string failure_;
    bool ready_ = false;
};

} // namespace kazami::e2e
