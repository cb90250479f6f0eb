/*
 * Starts a program with fork and execv and follows it until it ends, keeping its standard error in
 * a temporary file that can be read while it still runs. Only running() reaps the child and stores
 * status_; signal(), waitForExit() and the destructor go through it, so none of them acts on a
 * process already reaped. captureOutput() stands apart and runs a shell command to its end.
 */
#include "ChildProcess.h"

#include "Polling.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kazami::e2e {
namespace {

constexpr int PollMs = 5;

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& environment)
{
    char pathTemplate[] = "/tmp/kazami-e2e-stderr-XXXXXX";
    const int errorFd = mkstemp(pathTemplate);
    errorPath_ = pathTemplate;
    pid_ = fork();
    if (pid_ == 0) {
        // The test binaries themselves run headless; the program under test
        // talks to the test's X server unless the test says otherwise.
        unsetenv("QT_QPA_PLATFORM");
        for (const auto& [name, value] : environment) {
            // An empty value removes the variable rather than setting it to an empty string.
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        dup2(errorFd, STDERR_FILENO);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of all, which must therefore be complete before the first
        // pointer is taken.
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and the buffered output
        // that fork copied from the test.
        _exit(127);
    }
    close(errorFd);
}

ChildProcess::~ChildProcess()
{
    if (running()) {
        kill(pid_, SIGKILL);
        waitForExit(5000);
    }
    unlink(errorPath_.c_str());
}

bool ChildProcess::running()
{
    // Once the child is reaped its pid may go to another process, so it is not waited for again.
    if (status_ || pid_ <= 0)
        return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        // exit(3) gives 3, while SIGKILL, number 9, gives 128 + 9 = 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : SignalStatusBase + WTERMSIG(status);
        return false;
    }
    return true;
}

void ChildProcess::signal(int signal)
{
    if (running())
        kill(pid_, signal);
}

std::optional<int> ChildProcess::waitForExit(int timeoutMs)
{
    if (!pollUntil([this] { return !running(); }, timeoutMs, PollMs))
        return std::nullopt;
    return status_;
}

std::string ChildProcess::standardError() const
{
    std::ifstream file(errorPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string captureOutput(const std::string& commandLine)
{
    std::string output;
    if (FILE* pipe = popen(commandLine.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::string saverPath() { return std::string(KAZAMI_BINARY_DIR) + "/kazami.scr"; }

} // namespace kazami::e2e
