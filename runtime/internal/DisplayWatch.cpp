#include "internal/DisplayWatch.h"

#include "internal/ProgramExit.h"
#include "internal/wayland/WaylandConnection.h"
#include "internal/x11/XConnections.h"

#include <cerrno>
#include <cstdlib>

namespace forms {
namespace {

DisplayWatch* currentWatch = nullptr;

// How the toolkit's Wayland platform begins the line it logs just before it
// leaves the process, whatever broke the connection. Its connection is out
// of the run time's reach, so the line is the sign: asking the socket would
// not do, as a compositor on its way out may still accept connections.
constexpr const char* WaylandConnectionFailure = "The Wayland connection ";

} // namespace

DisplayWatch::DisplayWatch(std::string program, WindowSystem::Kind kind, std::string displayName,
                           const char* runtimeDirectory, const XConnections& connections)
    : program_(std::move(program))
    , kind_(kind)
    , displayName_(std::move(displayName))
    , connections_(connections)
{
    if (kind_ == WindowSystem::Kind::Wayland) {
        const char* name = displayName_.empty() ? nullptr : displayName_.c_str();
        waylandSocket_ = WindowSystem::waylandSocketPath(name, runtimeDirectory);
        if (displayName_.empty())
            displayName_ = WindowSystem::DefaultWaylandDisplay;
    }
    currentWatch = this;
}

DisplayWatch::~DisplayWatch()
{
    if (currentWatch == this)
        currentWatch = nullptr;
}

DisplayWatch* DisplayWatch::current() { return currentWatch; }

bool DisplayWatch::knownLost() const
{
    if (kind_ == WindowSystem::Kind::Wayland) {
        const WaylandConnection* connection = WaylandConnection::current();
        return connection && connection->broken();
    }
    return kind_ == WindowSystem::Kind::X11 && connections_.broken();
}

void DisplayWatch::endIfLost() const
{
    if (knownLost())
        lost();
}

bool DisplayWatch::waylandLost(const std::string& message) const
{
    if (kind_ != WindowSystem::Kind::Wayland)
        return false;
    if (message.rfind(WaylandConnectionFailure, 0) == 0)
        return true;
    // A compositor that is gone leaves a socket that refuses, or none.
    if (waylandSocket_.empty())
        return false;
    const int answer = WindowSystem::socketAnswer(waylandSocket_);
    return answer == ECONNREFUSED || answer == ENOENT;
}

void DisplayWatch::endIfLostAfterToolkitMessage(const std::string& message) const
{
    if (knownLost() || waylandLost(message))
        lost();
}

std::string DisplayWatch::lostMessage() const
{
    const char* what = kind_ == WindowSystem::Kind::Wayland ? "the Wayland display" : "the display";
    return program_ + ": lost " + what + " \"" + displayName_ + "\"";
}

void DisplayWatch::lost() const { ProgramExit::leave(ProgramExit::Cause::DisplayGone, LostStatus, lostMessage()); }

} // namespace forms
