#pragma once

#include "ChildProcess.h"
#include "HeadlessDesktop.h"
#include "PrivateBus.h"

#include <memory>
#include <string>
#include <vector>

namespace kazami::e2e {

// GNOME's desktop for one test: GNOME Shell, on mutter's headless back end
// with one virtual monitor and mutter's Xwayland, gone with the object.
// Input goes through mutter's RemoteDesktop interface and screenshots come
// from the shell's Screenshot interface, which serves only the programs it
// trusts by their bus names: the kit takes the name of GNOME's own
// screenshot tool. The shell wants the system bus as well (accounts,
// logins); a private bus stands in for it, with nobody on it.
//
// A session starts with the Overview open; the kit closes it, so that a
// test sees the desktop as the user does once at work.
class GnomeShellCompositor : public HeadlessDesktop {
public:
    explicit GnomeShellCompositor(int width = 1024, int height = 768);
    ~GnomeShellCompositor() override;

    std::string name() const override { return "GNOME Shell"; }
    // Ends the notification service, when one was started, before the shell.
    void stop() override;
    // The session bus, for what a test asks the shell itself.
    const PrivateBus& bus() const { return sessionBus_; }

    // mutter queues the input it is given and hands it on with its next
    // round of events: each of these returns once mutter has drawn a frame
    // after it.
    bool movePointer(double dx, double dy) override;
    bool click() override;
    bool typeKey(const std::string& key) override;
    Snapshot screenshot() const override;
    // Sends a notification of ordinary urgency through the desktop's
    // notification interface, as a chat or a mail program does; false when
    // the shell did not take it.
    bool sendNotification(const std::string& summary, const std::string& body);

private:
    bool writeSettings();
    bool waitUntilReady();
    bool closeOverview();
    bool startRemoteDesktop();
    bool waitOutPrivilegedNotice();
    // One of the shell's banners lies at the top of the first output.
    bool bannerShown(const Snapshot& shot) const;
    bool notify(const char* method, GVariant* arguments);
    // Returns once mutter has drawn a frame after the input sent so far.
    bool settled() const;

    PrivateBus sessionBus_;
    PrivateBus systemBus_;
    // The shell's notification service, which a session's bus starts on the
    // first notification; the kit's private bus starts none.
    std::unique_ptr<ChildProcess> notifications_;
    std::string remoteSession_;
};

} // namespace kazami::e2e
