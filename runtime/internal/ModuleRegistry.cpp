#include "internal/ModuleRegistry.h"

#include "internal/Strings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace forms {
namespace {

constexpr mode_t PrivateDirectory = 0700;
constexpr mode_t PrivateFile = 0600;
constexpr mode_t GroupAndOtherBits = 077;
constexpr const char* PendingPrefix = ".pending-";
constexpr const char* ShowPrefix = "show@";
constexpr const char* DialogPrefix = "dialog@";
constexpr char NameSeparator = '@';
constexpr const char* X11Prefix = "x11_";
constexpr const char* WaylandPrefix = "wayland_";
constexpr const char* OtherDisplay = "other";
// The host part of an X display name that means this machine's local socket.
constexpr const char* LocalSocketHost = "unix";
// A lock that keeps changing hands while it is taken means copies end as
// fast as they start; after this many rounds the copy gives up and says so.
constexpr int ShowClaimAttempts = 16;
// Other copies hold the directory's lock for a moment at a time: about a
// tenth of a second in all before a copy gives up on it.
constexpr int DirectoryLockAttempts = 100;
constexpr useconds_t DirectoryLockPauseUs = 1000;

bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps letters, digits and a few harmless marks, and writes every other
// byte as %XX, so that a key never holds a slash or the name separator.
std::string fileNamePart(const std::string& text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string part;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == ':' || c == '_' || c == '-') {
            part += static_cast<char>(c);
        } else {
            part += '%';
            part += Hex[c >> 4];
            part += Hex[c & 0xF];
        }
    }
    return part;
}

// Every entry of the directory is opened so that it can neither block (a
// FIFO), follow a link, nor become the controlling terminal (a device).
constexpr int EntryOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Whether an entry may be read or locked at all: a regular file of this
// user's with no other name. Anything else was put there by someone else,
// or is something no copy ever makes. A file that its copy is removing this
// very moment may show no name at all, and is still that copy's.
bool isOwnEntry(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink <= 1;
}

// An entry to take away: not one of this user's files, and no directory,
// which stays to be passed over by name.
bool isForeign(const struct stat& info) { return !isOwnEntry(info) && !S_ISDIR(info.st_mode); }

// Opens an entry that lstat finds to be one of this user's own, and checks
// again on what was opened. -1 when the entry is missing or not one's own.
int openOwnEntry(const std::string& path, int flags)
{
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || !isOwnEntry(named))
        return -1;
    const int fd = open(path.c_str(), flags | EntryOpenFlags);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !isOwnEntry(opened) || opened.st_dev != named.st_dev
        || opened.st_ino != named.st_ino) {
        close(fd);
        return -1;
    }
    return fd;
}

// Held while a copy takes a foreign entry away or gives an entry its name:
// an entry that one copy found foreign may meanwhile have been taken away by
// another and the name given to that copy's own file. Never waited on for
// long: someone who opened the directory while it was open to others could
// hold the lock for ever, and the copy then leaves the entry where it is.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& directory)
        : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (int attempt = 0; fd_ >= 0 && attempt < DirectoryLockAttempts; ++attempt) {
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            usleep(DirectoryLockPauseUs);
        }
    }
    ~DirectoryLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Takes away a foreign entry under a name the registry uses.
void removeForeign(const std::string& directory, const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !isForeign(info))
        return;
    const DirectoryLock lock(directory);
    if (lock.held() && lstat(path.c_str(), &info) == 0 && isForeign(info))
        unlink(path.c_str());
}

bool sameFile(int fd, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) != 0 || lstat(path.c_str(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

ModuleRegistry::ModuleRegistry(std::string directory, std::string displayKey)
    : directory_(std::move(directory))
    , displayKey_(std::move(displayKey))
{
}

ModuleRegistry::~ModuleRegistry()
{
    // The name goes while the lock is still held: a copy that opened the
    // file just before then finds, once it has the lock, that the file is no
    // longer the show's, and tries again.
    if (lockFd_ >= 0) {
        unlink(lockPath_.c_str());
        close(lockFd_);
    }
}

std::string ModuleRegistry::defaultDirectory(const std::string& moduleName, const char* runtimeDir)
{
    struct stat info {};
    if (runtimeDir && *runtimeDir == '/' && stat(runtimeDir, &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == geteuid())
        return std::string(runtimeDir) + "/" + moduleName + ".copies";
    return "/tmp/" + moduleName + ".copies-" + std::to_string(geteuid());
}

std::string ModuleRegistry::directoryFor(const std::string& moduleName, const WindowSystem::Environment& environment,
                                         const char* runtimeDirectory)
{
    if (WindowSystem::choose(environment, [](WindowSystem::Kind) { return true; }).kind
        == WindowSystem::Kind::Wayland) {
        const std::string socket = WindowSystem::waylandSocketPath(environment.waylandDisplay, runtimeDirectory);
        const size_t slash = socket.rfind('/');
        struct stat info {};
        if (slash != std::string::npos && slash > 0) {
            const std::string parent = socket.substr(0, slash);
            if (lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && lstat(parent.c_str(), &info) == 0
                && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & GroupAndOtherBits) == 0)
                return parent + "/" + moduleName + ".copies";
        }
    }
    return defaultDirectory(moduleName, runtimeDirectory);
}

std::string ModuleRegistry::x11DisplayKey(const std::string& display)
{
    // [protocol/]host:number[.screen]. The screen is one of the display's,
    // and "unix" (as host or protocol) is the local socket, as no host is.
    const size_t colon = display.rfind(':');
    std::string number = colon == std::string::npos ? std::string() : display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (!isDigits(number))
        return X11Prefix + fileNamePart(display);
    std::string host = display.substr(0, colon);
    if (const size_t slash = host.find('/'); slash != std::string::npos) {
        const std::string protocol = lowerCase(host.substr(0, slash));
        host = host.substr(slash + 1);
        if (protocol == LocalSocketHost)
            host.clear();
    }
    host = lowerCase(host);
    if (host == LocalSocketHost)
        host.clear();
    // ":00" is display 0 as well.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    return X11Prefix + fileNamePart(host + ":" + number);
}

std::string ModuleRegistry::waylandDisplayKey(const char* name, const char* runtimeDirectory)
{
    // Without a runtime directory to find it in, the socket's name is all
    // there is to tell the displays apart.
    const std::string socket = WindowSystem::waylandSocketPath(name, runtimeDirectory);
    return WaylandPrefix
        + fileNamePart(!socket.empty()   ? socket
                           : isSet(name) ? name
                                         : WindowSystem::DefaultWaylandDisplay);
}

std::string ModuleRegistry::displayKey(const WindowSystem::Environment& environment, const char* runtimeDirectory)
{
    // The launcher has put the platform it chose in the environment by now,
    // so no list is left to try and no display needs asking.
    switch (WindowSystem::choose(environment, [](WindowSystem::Kind) { return true; }).kind) {
    case WindowSystem::Kind::X11: return x11DisplayKey(isSet(environment.display) ? environment.display : "");
    case WindowSystem::Kind::Wayland: return waylandDisplayKey(environment.waylandDisplay, runtimeDirectory);
    case WindowSystem::Kind::Other: break;
    }
    return isSet(environment.display) ? x11DisplayKey(environment.display) : OtherDisplay;
}

std::string ModuleRegistry::showName(const std::string& displayKey) { return ShowPrefix + displayKey; }

std::string ModuleRegistry::dialogName(const std::string& displayKey, long pid)
{
    return DialogPrefix + displayKey + NameSeparator + std::to_string(pid);
}

bool ModuleRegistry::ensureDirectory(std::string* problem) const
{
    const auto fail = [&](const std::string& why) {
        if (problem)
            *problem = directory_ + ": " + why;
        return false;
    };
    if (mkdir(directory_.c_str(), PrivateDirectory) != 0 && errno != EEXIST)
        return fail(std::strerror(errno));
    // Anyone could have made the directory first: use it only if it is a
    // real directory of this user's that nobody else can write to.
    struct stat info {};
    if (lstat(directory_.c_str(), &info) != 0)
        return fail(std::strerror(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return fail("not a directory owned by this user");
    if ((info.st_mode & GroupAndOtherBits) != 0) {
        if (chmod(directory_.c_str(), PrivateDirectory) != 0)
            return fail(std::strerror(errno));
        // Others could put anything in it while it was open to them, and
        // could have opened what it held: once it is private again, only
        // this user's own regular files stay.
        removeForeignEntries();
    }
    return true;
}

void ModuleRegistry::removeForeignEntries() const
{
    DIR* dir = opendir(directory_.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            removeForeign(directory_, directory_ + "/" + name);
    }
    closedir(dir);
}

bool ModuleRegistry::registerCopy(Role role)
{
    if (registered())
        return true;
    role_ = role;
    problem_.clear();
    if (!ensureDirectory(&problem_))
        return false;
    return role == Role::FullScreen ? claimShow() : registerDialog();
}

bool ModuleRegistry::claimShow()
{
    const std::string path = directory_ + "/" + showName(displayKey_);
    for (int attempt = 0; attempt < ShowClaimAttempts; ++attempt) {
        // Whatever else has the show's name (a FIFO, a link, another user's
        // file that they could lock) is no copy's lock.
        removeForeign(directory_, path);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | EntryOpenFlags, PrivateFile);
        if (fd < 0) {
            problem_ = path + ": " + std::strerror(errno);
            return false;
        }
        struct stat opened {};
        if (fstat(fd, &opened) != 0 || !isOwnEntry(opened)) {
            close(fd);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(fd);
            if (error == EWOULDBLOCK) {
                outvoted_ = true;
                return true;
            }
            problem_ = path + ": " + std::strerror(error);
            return false;
        }
        // The copy that held the lock may have removed the name between our
        // open and our lock: the lock is then on a file no other copy sees.
        if (sameFile(fd, path)) {
            lockPath_ = path;
            lockFd_ = fd;
            return true;
        }
        close(fd);
    }
    problem_ = path + ": the lock kept changing hands";
    return false;
}

bool ModuleRegistry::registerDialog()
{
    const auto fail = [this](const std::string& what, int error) {
        problem_ = what + ": " + std::strerror(error);
        return false;
    };
    const std::string pending = directory_ + "/" + PendingPrefix + std::to_string(getpid());
    // The name is this process's own: what is there already is a dead
    // copy's leftover or someone else's, and a fresh file takes its place.
    unlink(pending.c_str());
    const int fd = open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | EntryOpenFlags, PrivateFile);
    if (fd < 0)
        return fail(pending, errno);
    // The file is locked before it gets the name that others count, so a
    // count never mistakes a starting copy for a dead one.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        unlink(pending.c_str());
        return fail(pending, error);
    }
    const std::string path = directory_ + "/" + dialogName(displayKey_, getpid());
    const DirectoryLock naming(directory_);
    if (rename(pending.c_str(), path.c_str()) != 0) {
        const int error = errno;
        close(fd);
        unlink(pending.c_str());
        return fail(path, error);
    }
    lockPath_ = path;
    lockFd_ = fd;
    return true;
}

bool ModuleRegistry::removeIfStillOpen(const std::string& path, int fd)
{
    return sameFile(fd, path) && unlink(path.c_str()) == 0;
}

int ModuleRegistry::countDialogs() const
{
    if (!ensureDirectory())
        return role_ == Role::Dialog && registered() ? 1 : 0;
    DIR* dir = opendir(directory_.c_str());
    if (!dir)
        return role_ == Role::Dialog && registered() ? 1 : 0;
    const std::string prefix = DialogPrefix + displayKey_ + NameSeparator;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || !isDigits(name.substr(prefix.size())))
            continue;
        const std::string path = directory_ + "/" + name;
        const int fd = openOwnEntry(path, O_RDONLY);
        if (fd < 0) {
            removeForeign(directory_, path);
            continue;
        }
        if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                ++count;
        } else {
            removeIfStillOpen(path, fd);
        }
        close(fd);
    }
    closedir(dir);
    return count;
}

void ModuleRegistry::outvote()
{
    if (lockFd_ >= 0 && role_ == Role::FullScreen) {
        unlink(lockPath_.c_str());
        close(lockFd_);
        lockFd_ = -1;
    }
    if (role_ == Role::FullScreen)
        outvoted_ = true;
}

int ModuleRegistry::usageCount() const
{
    // The show is counted only by the copies that took part in its
    // election: anyone else looking at the lock could take it for a moment
    // and outvote a copy that is starting.
    const int show = elected() || outvoted_ ? 1 : 0;
    const int self = outvoted_ ? 1 : 0;
    return countDialogs() + show + self;
}

} // namespace forms
