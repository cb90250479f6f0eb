#include "DisplayReservation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace kazami::e2e {
namespace {

// X servers that choose their own number count up from 0; starting well
// above them keeps the search short and out of their way.
constexpr int FirstNumber = 1000;
// Display n's TCP port would be 6000 + n, which must stay a port number.
constexpr int LastNumber = 59000;
// The lock file's contents as X servers write theirs: the owner's process
// id, right-aligned in ten columns, and a newline.
constexpr int LockPidWidth = 10;

std::string socketName(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

std::string lockName(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }

// Binds the abstract socket of display `number`; -1 when another process
// holds it. The kernel releases it with the last descriptor, even when the
// test dies.
int bindAbstractSocket(int number)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = socketName(number);
    // An abstract name starts with a zero byte and is exactly as long as
    // the address length says, with no terminator.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool createLock(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0)
        return false;
    char text[LockPidWidth + 2];
    const int length = std::snprintf(text, sizeof text, "%*d\n", LockPidWidth, static_cast<int>(getpid()));
    const bool written = write(fd, text, length) == length;
    close(fd);
    if (!written)
        unlink(path.c_str());
    return written;
}

} // namespace

DisplayReservation::DisplayReservation()
{
    for (int number = FirstNumber; number <= LastNumber; ++number) {
        const int fd = bindAbstractSocket(number);
        if (fd < 0)
            continue;
        // A lock file already there belongs to a server that has not bound
        // its sockets yet, or to one that died; either way the number is
        // not ours to take.
        const std::string lock = lockName(number);
        if (!createLock(lock)) {
            close(fd);
            continue;
        }
        number_ = number;
        socket_ = fd;
        lock_ = lock;
        const std::string digits = std::to_string(number);
        display_ = ":" + digits;
        return;
    }
}

DisplayReservation::~DisplayReservation()
{
    if (!held())
        return;
    // A proxy leaves its socket file behind when it ends; while the number
    // is still ours, the file can be nobody else's.
    unlink(socketName(number_).c_str());
    unlink(lock_.c_str());
    close(socket_);
}

} // namespace kazami::e2e
