#pragma once

#include "ChildProcess.h"
#include "TemporaryDirectory.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace kazami::e2e {

// A message bus of the test's own, as a desktop session has one: a
// dbus-daemon that listens on a socket in a private folder, activates no
// services and lets every client own and call every name, gone with the
// object. A desktop that also wants the system bus gets a second one to
// stand in for it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Up, and this test's own connection to it made.
    bool running() const { return connection_ != nullptr; }
    // What a client puts in DBUS_SESSION_BUS_ADDRESS (or the system bus's
    // variable).
    const std::string& address() const { return address_; }
    std::string diagnostics() const;

    // Calls a method and returns its reply (to be released with
    // g_variant_unref), or nothing with the error in `error`. `arguments`
    // is a floating tuple, consumed; `fds` are file descriptors passed along.
    GVariant* call(const std::string& destination, const std::string& path, const std::string& interface,
                   const std::string& method, GVariant* arguments, int timeoutMs, std::string* error = nullptr,
                   GUnixFDList* fds = nullptr) const;
    // Someone owns the name now.
    bool hasOwner(const std::string& name) const;
    // This test's connection takes the name, as the program that the
    // desktop trusts with an interface does.
    bool own(const std::string& name) const;

private:
    kazami::testkit::TemporaryDirectory folder_{"kazami-bus"};
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
    GDBusConnection* connection_ = nullptr;
    std::string failure_;
};

} // namespace kazami::e2e
