/*
 * Runs a dbus-daemon on a socket in folder_ and holds one client connection to it. The constructor
 * writes the configuration, starts the daemon and polls until a connection stands. hasOwner() and
 * own() put their questions to the bus itself through call(), which blocks until a reply, an error
 * or the timeout. Without a connection call() returns null, and both questions answer false.
 */
#include "PrivateBus.h"

#include "Polling.h"

#include <filesystem>
#include <fstream>

namespace kazami::e2e {
namespace {

constexpr int StartTimeoutMs = 30000;
constexpr int CallTimeoutMs = 5000;
// RequestName's flag that refuses to queue, and its answer for a name taken.
constexpr unsigned DoNotQueue = 4;
constexpr unsigned PrimaryOwner = 1;

} // namespace

PrivateBus::PrivateBus()
{
    const std::string socket = folder_.path() + "/bus";
    const std::string config = folder_.path() + "/bus.conf";
    address_ = "unix:path=" + socket;
    {
        // The block ends the stream's life, which flushes and closes the file before the daemon
        // reads it.
        std::ofstream file(config);
        file << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>"
             << address_
             << "</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n";
    }
    // With --nofork the daemon stays the direct child, so running(), signal() and standardError()
    // concern the daemon itself.
    daemon_ = std::make_unique<ChildProcess>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--config-file=" + config, "--nofork", "--nopidfile", "--nosyslog"});
    // The socket is there once the daemon listens; a connection that
    // authenticates and says hello is the proof that it serves.
    pollUntil(
        [&] {
            // True only ends the polling early, as a dead daemon will never serve; connection_
            // tells afterwards whether the start succeeded.
            if (!daemon_->running())
                return true;
            if (!std::filesystem::exists(socket))
                return false;
            GError* error = nullptr;
            connection_ = g_dbus_connection_new_for_address_sync(
                address_.c_str(),
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                     | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            if (error) {
                // Keeps the reason of the latest failed try; a later try that connects has it
                // cleared below.
                failure_ = error->message;
                g_error_free(error);
            }
            return connection_ != nullptr;
        },
        StartTimeoutMs);
    if (!connection_ && failure_.empty())
        failure_ = "the bus did not start";
    if (connection_) {
        // The test's connection stays when the bus goes, instead of ending
        // the test process.
        g_dbus_connection_set_exit_on_close(connection_, FALSE);
        failure_.clear();
    }
}

PrivateBus::~PrivateBus()
{
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    if (daemon_) {
        daemon_->signal(SIGTERM);
        daemon_->waitForExit(CallTimeoutMs);
    }
}

std::string PrivateBus::diagnostics() const
{
    return failure_ + (daemon_ ? "; dbus-daemon said: " + daemon_->standardError() : std::string());
}

GVariant* PrivateBus::call(const std::string& destination, const std::string& path, const std::string& interface,
                           const std::string& method, GVariant* arguments, int timeoutMs, std::string* error,
                           GUnixFDList* fds) const
{
    if (!connection_) {
        // g_variant_new() hands out a floating reference, which the D-Bus call below would
        // consume. Sinking and dropping it here frees the arguments on this path too, so callers
        // never release them.
        if (arguments)
            g_variant_unref(g_variant_ref_sink(arguments));
        if (error)
            *error = "no bus";
        return nullptr;
    }
    GError* failure = nullptr;
    // With NO_AUTO_START the bus starts no service for a destination that nobody owns, and the
    // call fails instead. No reply type is given, so a caller must unpack the signature that the
    // method really returns. A reply belongs to the caller, who unrefs it.
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        connection_, destination.c_str(), path.c_str(), interface.c_str(), method.c_str(), arguments, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, fds, nullptr, nullptr, &failure);
    if (failure) {
        if (error)
            *error = failure->message;
        g_error_free(failure);
    }
    return reply;
}

bool PrivateBus::hasOwner(const std::string& name) const
{
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           g_variant_new("(s)", name.c_str()), CallTimeoutMs);
    if (!reply)
        return false;
    // The "(b)" format writes a gboolean, which is as wide as an int, so a bool would be too small
    // here.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

bool PrivateBus::own(const std::string& name) const
{
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           g_variant_new("(su)", name.c_str(), DoNotQueue), CallTimeoutMs);
    if (!reply)
        return false;
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // A name held by another connection gives a different answer, hence false. So does asking
    // again for a name this connection already owns: the bus answers 4, not 1.
    return answer == PrimaryOwner;
}

} // namespace kazami::e2e
