/*
 * Puts the show into the list of programs in the user's xscreensaver settings, or takes it out,
 * and reports the result as a status and a message for the caller to print. Both operations take
 * their paths from a Places, normally filled by ofThisProcess(). They read the old file, let
 * XScreenSaverSettings work out the new text, and hand both to change(), which does the writing.
 * Each check that fails returns before change() is called.
 */
#include "startup/XScreenSaverListing.h"

#include "startup/Identity.h"
#include "startup/SettingsFile.h"
#include "startup/XScreenSaverSettings.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kazami {
namespace {

constexpr int SuccessStatus = 0;
// TerminalOptions::answer() passes these statuses on as its own result.
constexpr int FailureStatus = 1;
const char* const SettingsName = ".xscreensaver";
// The name is fixed, so each change replaces the previous backup: after an add and then a remove,
// it holds the file with the show still in it.
const char* const BackupSuffix = ".kazami-backup";
// Where Debian and most distributions, and then others, keep xscreensaver's app-defaults.
const char* const AppDefaultsPaths[] = {"/etc/X11/app-defaults/XScreenSaver",
                                        "/usr/share/X11/app-defaults/XScreenSaver"};
// What xscreensaver passes to its hacks, as the program's config file gives it.
const char* const HackArgument = "--root";
const char* const SelfPath = "/proc/self/exe";

std::string homeFolder()
{
    // xscreensaver looks for its file under HOME, and so does this.
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    // Reached when HOME is unset, empty or relative. The folder is returned as a string of its
    // own, because getpwuid's storage can be overwritten by a later call.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

std::string resolved(const std::string& path)
{
    // Given a null buffer, realpath allocates the result with malloc, hence the deleter std::free.
    // A path that cannot be resolved gives an empty string.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string ownPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(SelfPath, buffer, sizeof buffer);
    // readlink adds no terminating null and cuts a long path without an error. A completely filled
    // buffer may therefore hold a truncated path and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    const std::string self(buffer, static_cast<std::size_t>(length));
    // The name among the hacks is the one the config file has, which lets
    // xscreensaver's settings show the show's description.
    const std::string beside = self.substr(0, self.rfind('/') + 1) + Identity::HackName;
    // With the program at /opt/x/prog and /opt/x/kazami linking to it, both resolve alike and the
    // link's path is returned. If that name leads to a different program, the program's own path
    // stays.
    return resolved(beside) == resolved(self) ? beside : self;
}

std::string prefixed(const XScreenSaverListing::Places& places, const std::string& message)
{
    return (places.commandName.empty() ? std::string(Identity::HackName) : places.commandName) + ": " + message + "\n";
}

XScreenSaverListing::Outcome failure(const XScreenSaverListing::Places& places, const std::string& problem)
{
    return {FailureStatus, prefixed(places, problem)};
}

const char* const PickedUp = "xscreensaver reads the file again by itself the next time it blanks the screen.";

// Writes the backup of the file as it was, then the new text. A file that
// its owner made read-only is left alone: the new text would take its place
// all the same, since the folder can be written to.
std::string change(const std::string& settings, const SettingsFile::Contents& old, const std::string& text)
{
    // Mode 0444 has no owner write bit and stops here, before even the backup is written; 0600
    // goes on.
    if (old.text && (old.mode & S_IWUSR) == 0)
        return settings + " is read-only; nothing was changed";
    // The backup comes first, and its failure ends the change while the settings are still
    // untouched. It gets the old file's mode, so a private file does not gain a readable copy.
    if (old.text) {
        if (std::string problem = SettingsFile::replace(XScreenSaverListing::backupOf(settings), *old.text, old.mode);
            !problem.empty())
            return problem;
    }
    return SettingsFile::replace(settings, text, old.text ? old.mode : SettingsFile::newFileMode());
}

} // namespace

XScreenSaverListing::Places XScreenSaverListing::ofThisProcess()
{
    Places places;
    const std::string home = homeFolder();
    // Without a home folder no settings path is set, which add() and remove() test first. The
    // slash test turns "/" into "/.xscreensaver" and "/home/u" into "/home/u/.xscreensaver".
    if (!home.empty())
        places.settings = home + (home.back() == '/' ? "" : "/") + SettingsName;
    places.appDefaults.assign(std::begin(AppDefaultsPaths), std::end(AppDefaultsPaths));
    places.program = ownPath();
    return places;
}

std::string XScreenSaverListing::backupOf(const std::string& settings) { return settings + BackupSuffix; }

XScreenSaverListing::Outcome XScreenSaverListing::add(const Places& places)
{
    if (places.settings.empty())
        return failure(places, "cannot find the home folder (HOME is not set)");
    const std::optional<std::string> entry =
        XScreenSaverSettings::entryFor(Identity::DisplayName, places.program, HackArgument);
    if (!entry)
        return failure(places,
                       "cannot name the program in a list of programs: its path \"" + places.program
                           + "\" is unknown or holds a character the list cannot hold");
    // An empty problem with no text means that the file does not exist yet, which is a valid start
    // for add().
    const SettingsFile::Contents old = SettingsFile::read(places.settings);
    if (!old.problem.empty())
        return failure(places, old.problem + "; nothing was changed");
    std::string system;
    std::string systemPath;
    // The first file that opens wins, so the order of the paths matters. systemPath also records
    // that one was found, even if its text is empty.
    for (const std::string& path : places.appDefaults) {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            system.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            systemPath = path;
            break;
        }
    }
    // The system's list can be missing as long as the user's file has a list of its own. The
    // message uses front(), so appDefaults must hold at least one path.
    if (systemPath.empty()
        && !(old.text && XScreenSaverSettings::programs(*old.text, XScreenSaverSettings::Source::UserFile)))
        return failure(places,
                       "xscreensaver's list of programs is not installed (" + places.appDefaults.front()
                           + "); is xscreensaver installed?");
    const XScreenSaverSettings::Change result = XScreenSaverSettings::withShow(old.text, system, *entry);
    if (!result.problem.empty())
        return failure(places, result.problem + " (" + systemPath + ")");
    const std::string number = std::to_string(result.number);
    // Adding a second time counts as success and leaves both the file and its backup alone.
    if (!result.changed)
        return {SuccessStatus,
                prefixed(places,
                         "the show is already number " + number + " in the list of programs in " + places.settings
                             + "; nothing was changed.")};
    if (const std::string problem = change(places.settings, old, result.text); !problem.empty())
        return failure(places, problem);
    // Only a file that existed has a backup to mention, so the wording follows old.text, the same
    // test that change() uses.
    std::string message = old.text ? "put the show in the list of programs in " + places.settings + " as number "
            + number + "; the file as it was is kept in " + backupOf(places.settings) + "."
                                   : "wrote " + places.settings + " with the system's list of programs and the show "
            + "at its end, as number " + number + ".";
    message += "\n" + std::string(PickedUp) + " To see the show now: xscreensaver-command -select " + number;
    return {SuccessStatus, prefixed(places, message)};
}

XScreenSaverListing::Outcome XScreenSaverListing::remove(const Places& places)
{
    if (places.settings.empty())
        return failure(places, "cannot find the home folder (HOME is not set)");
    const SettingsFile::Contents old = SettingsFile::read(places.settings);
    if (!old.problem.empty())
        return failure(places, old.problem + "; nothing was changed");
    // No file means nothing to take out, so this succeeds, unlike a file that cannot be used.
    if (!old.text)
        return {SuccessStatus, prefixed(places, "there is no " + places.settings + "; nothing was changed.")};
    const XScreenSaverSettings::Change result = XScreenSaverSettings::withoutShow(*old.text);
    // Returning here also keeps the existing backup from being replaced when there is nothing to
    // remove.
    if (!result.changed)
        return {SuccessStatus,
                prefixed(places,
                         "the show is not in the list of programs in " + places.settings + "; nothing was changed.")};
    if (const std::string problem = change(places.settings, old, result.text); !problem.empty())
        return failure(places, problem);
    return {SuccessStatus,
            prefixed(places,
                     "took the show out of the list of programs in " + places.settings
                         + "; the file as it was is kept in " + backupOf(places.settings) + ".\n" + PickedUp)};
}

} // namespace kazami
