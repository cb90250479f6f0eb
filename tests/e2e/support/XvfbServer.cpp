#include "XvfbServer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kazami::e2e {
namespace {

constexpr int StartTimeoutMs = 10000;

} // namespace

XvfbServer::XvfbServer(std::vector<std::string> screens, bool xinerama)
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-noreset"};
    for (size_t i = 0; i < screens.size(); ++i) {
        args.push_back("-screen");
        args.push_back(std::to_string(i));
        // A size alone gets the usual depth of 24 bits.
        const bool depthGiven = std::count(screens[i].begin(), screens[i].end(), 'x') == 2;
        args.push_back(depthGiven ? screens[i] : screens[i] + "x24");
    }
    if (xinerama)
        args.push_back("+xinerama");
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(ready[1]);
    // Xvfb writes its display number on the pipe once it accepts clients.
    std::string number;
    pollfd fd{ready[0], POLLIN, 0};
    while (poll(&fd, 1, StartTimeoutMs) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty())
        display_ = ":" + number;
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace kazami::e2e
