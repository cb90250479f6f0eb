#include "XvfbServer.h"

#include "Polling.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace kazami::e2e {
namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 5000;
// The audit level at which the server reports every connection and its end.
constexpr const char* EveryConnection = "2";

} // namespace

XvfbServer::XvfbServer(std::vector<std::string> screens, bool xinerama, Connections connections)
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
    // The server writes its audit trail on standard error.
    int errors = -1;
    if (connections == Connections::Recorded) {
        std::string path = "/tmp/kazami-xvfb-connections-XXXXXX";
        errors = mkstemp(path.data());
        if (errors < 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        record_ = path;
        args.push_back("-audit");
        args.push_back(EveryConnection);
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDOUT_FILENO);
        dup2(errors >= 0 ? errors : devnull, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(ready[1]);
    if (errors >= 0)
        close(errors);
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

XvfbServer::~XvfbServer()
{
    stop();
    if (!record_.empty())
        unlink(record_.c_str());
}

int XvfbServer::connectionsOpenedBy(pid_t pid) const
{
    if (record_.empty())
        return -1;
    // A line of the trail: "AUDIT: <date>: <server pid>: client 3 connected
    // from local host ( uid=1000 gid=1000 pid=4242 )".
    const std::string from = " pid=" + std::to_string(pid) + " )";
    std::ifstream record(record_);
    int opened = 0;
    for (std::string line; std::getline(record, line);) {
        if (line.find(" connected from ") != std::string::npos && line.find(from) != std::string::npos)
            ++opened;
    }
    return opened;
}

void XvfbServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // A frozen server takes its signal once it runs again.
    kill(pid_, SIGCONT);
    // A server that does not end on its signal is killed, so that a test
    // never waits past its own bounds for the server it started.
    int status = 0;
    const bool ended = pollUntil([this, &status] { return waitpid(pid_, &status, WNOHANG) == pid_; }, StopTimeoutMs);
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

void XvfbServer::freeze()
{
    if (pid_ > 0)
        kill(pid_, SIGSTOP);
}

void XvfbServer::thaw()
{
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}

} // namespace kazami::e2e
