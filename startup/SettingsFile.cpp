/*
 * Reads a settings file whole and swaps a new text into its place. Reading opens the path once,
 * checks the open descriptor, and only then collects the bytes. Replacing builds a complete
 * temporary file beside the target and renames it as the last step. System errors come back as
 * text for the caller to show, not as exceptions. The mode that read reports is meant to be passed
 * to replace, and newFileMode stands in when there was no file.
 */
#include "startup/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kazami {
namespace {

// Far more than any settings file holds; a larger file is not one.
constexpr off_t LargestFile = 16 * 1024 * 1024;
constexpr mode_t ReadWriteForAll = 0666;
constexpr mode_t Permissions = 07777;
constexpr std::size_t ReadChunk = 65536;

std::string describe(int error) { return std::strerror(error); }

// Closes a descriptor when it goes.
struct Descriptor {
    // The value -1 means there is nothing to close; replace sets it back before closing by hand,
    // so that the destructor does not close the number again.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

SettingsFile::Contents SettingsFile::read(const std::string& path)
{
    Contents contents;
    Descriptor file;
    // O_NOFOLLOW makes a link as the last part of the path fail with ELOOP. O_NONBLOCK keeps the
    // open from waiting on a FIFO, so that the check for a regular file below is reached.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        // A missing file is not a problem: text stays unset, whereas an empty file gives a text
        // that is set and has no characters.
        if (errno == ENOENT)
            return contents;
        contents.problem = errno == ELOOP ? path + " is a symbolic link, which is not followed"
                                          : "cannot read " + path + ": " + describe(errno);
        return contents;
    }
    struct stat info {};
    // The checks ask the descriptor, not the path, so they hold for the very file that is read
    // even if the name changes hands meanwhile.
    if (::fstat(file.fd, &info) != 0) {
        contents.problem = "cannot read " + path + ": " + describe(errno);
        return contents;
    }
    if (!S_ISREG(info.st_mode)) {
        contents.problem = path + " is not a regular file";
        return contents;
    }
    if (info.st_uid != ::geteuid()) {
        contents.problem = path + " belongs to another user";
        return contents;
    }
    if (info.st_size > LargestFile) {
        contents.problem = path + " is too large to be a settings file";
        return contents;
    }
    std::string text;
    char buffer[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            contents.problem = "cannot read " + path + ": " + describe(errno);
            return contents;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // The file can grow after fstat gave its size, so the limit is applied again to what has
        // really arrived.
        if (text.size() > static_cast<std::size_t>(LargestFile)) {
            contents.problem = path + " is too large to be a settings file";
            return contents;
        }
    }
    contents.text = text;
    // The file type bits are dropped: 0100644 becomes 0644.
    contents.mode = info.st_mode & Permissions;
    return contents;
}

std::string SettingsFile::replace(const std::string& path, const std::string& text, mode_t mode)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name of its own in the same folder, made by mkstemp, which never
    // opens what is already there.
    std::string temporary = folder + "/" + name + ".new-XXXXXX";
    Descriptor file;
    file.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file.fd < 0)
        return "cannot write in " + folder + ": " + describe(errno);
    std::string problem;
    // mkostemp creates the file for its owner alone, and fchmod, unlike open, is not narrowed by
    // the umask, so the mode arrives exactly as given.
    if (::fchmod(file.fd, mode & Permissions) != 0)
        problem = describe(errno);
    // One write may take fewer bytes than offered, so the loop goes on from where the last one
    // stopped.
    for (std::size_t written = 0; problem.empty() && written < text.size();) {
        const ssize_t n = ::write(file.fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            problem = describe(errno);
        else
            written += static_cast<std::size_t>(n);
    }
    // The data goes to the disk before the rename; otherwise a crash could leave the name on a
    // file without its contents.
    if (problem.empty() && ::fsync(file.fd) != 0)
        problem = describe(errno);
    // Closing by hand lets a late write error be seen while the old file is still in place. An
    // earlier problem keeps precedence in the message.
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0 && problem.empty())
        problem = describe(errno);
    // rename puts the new file in the place of whatever has the name, a
    // link included, without following it.
    if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        problem = describe(errno);
    // Failures since the temporary file was made all meet here, so that it is not left behind.
    if (!problem.empty()) {
        ::unlink(temporary.c_str());
        return "cannot write " + path + ": " + problem;
    }
    return {};
}

mode_t SettingsFile::newFileMode()
{
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ReadWriteForAll & ~mask;
}

} // namespace kazami
