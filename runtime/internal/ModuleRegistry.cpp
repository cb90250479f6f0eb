#include "internal/ModuleRegistry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace forms {
namespace {

constexpr mode_t PrivateDirectory = 0700;
constexpr mode_t PrivateFile = 0600;
constexpr mode_t GroupAndOtherBits = 077;
constexpr const char* PendingPrefix = ".pending-";

bool isCopyName(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

} // namespace

ModuleRegistry::ModuleRegistry(std::string directory)
    : directory_(std::move(directory))
{
}

ModuleRegistry::~ModuleRegistry()
{
    if (lockFd_ >= 0) {
        unlink(lockPath_.c_str());
        close(lockFd_);
    }
}

std::string ModuleRegistry::defaultDirectory(const std::string& moduleName)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtimeDir && *runtimeDir == '/' && stat(runtimeDir, &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == geteuid())
        return std::string(runtimeDir) + "/" + moduleName + ".copies";
    return "/tmp/" + moduleName + ".copies-" + std::to_string(geteuid());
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
    if ((info.st_mode & GroupAndOtherBits) != 0 && chmod(directory_.c_str(), PrivateDirectory) != 0)
        return fail(std::strerror(errno));
    return true;
}

bool ModuleRegistry::registerCopy()
{
    if (lockFd_ >= 0)
        return true;
    problem_.clear();
    const auto fail = [this](const std::string& what, int error) {
        problem_ = what + ": " + std::strerror(error);
        return false;
    };
    if (!ensureDirectory(&problem_))
        return false;
    const std::string pid = std::to_string(getpid());
    const std::string pending = directory_ + "/" + PendingPrefix + pid;
    const int fd = open(pending.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, PrivateFile);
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
    lockPath_ = directory_ + "/" + pid;
    if (rename(pending.c_str(), lockPath_.c_str()) != 0) {
        const int error = errno;
        close(fd);
        unlink(pending.c_str());
        return fail(lockPath_, error);
    }
    lockFd_ = fd;
    return true;
}

bool ModuleRegistry::removeIfStillOpen(const std::string& path, int fd)
{
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) != 0 || lstat(path.c_str(), &named) != 0)
        return false;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return false;
    return unlink(path.c_str()) == 0;
}

int ModuleRegistry::usageCount() const
{
    if (!ensureDirectory())
        return registered() ? 1 : 0;
    DIR* dir = opendir(directory_.c_str());
    if (!dir)
        return registered() ? 1 : 0;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        if (!isCopyName(entry->d_name))
            continue;
        const std::string path = directory_ + "/" + entry->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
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

} // namespace forms
