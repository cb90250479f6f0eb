#include "Launcher.h"

#include "internal/StartUp.h"
#include "internal/Strings.h"
#include "internal/TerminationWatch.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace forms {
namespace {

constexpr const char* SessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";
// Where the session's bus listens when the address does not say, inside
// XDG_RUNTIME_DIR, as the bus library itself looks for it.
constexpr const char* SessionBusSocket = "/bus";
// An address of no transport at all: the bus library fails at once.
constexpr const char* NoSessionBus = "disabled:";

// The toolkit asks for the session bus as a window first appears (its
// accessibility bridge looks for a screen reader). With no address and no
// bus where the bus library looks, that library launches a bus of its own,
// through dbus-launch: seconds of waiting, signals unanswered meanwhile, and
// a daemon that outlives the program. A host that starts its savers in a
// bare environment meets this at every start. Without a bus to be found,
// the toolkit is told there is none; a bus that is there stays its to use.
void refuseSessionBusLaunch()
{
    if (isSet(std::getenv(SessionBusVariable)))
        return;
    if (const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR"); isSet(runtimeDirectory)) {
        const std::string socket = std::string(runtimeDirectory) + SessionBusSocket;
        struct stat info {};
        if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid())
            return;
    }
    setenv(SessionBusVariable, NoSessionBus, 1);
}

} // namespace

std::string Launcher::commandLine(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

int Launcher::run(int argc, char** argv, const Identity& identity, const std::function<void()>& main)
{
    // Before anything else: a host may stop a copy the moment it has started
    // it, and a line on a standard error whose reader has gone must never
    // end the program.
    TerminationWatch::catchSignals();
    std::signal(SIGPIPE, SIG_IGN);
    refuseSessionBusLaunch();
    StartUp(argc, argv, commandLine(argc, argv), identity).run(main);
}

} // namespace forms
