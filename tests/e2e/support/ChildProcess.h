#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kazami::e2e {

// How long a saver may take to be gone once it has been told to end. The
// product promises a second; the sanitizer build tears everything down and
// checks for leaks first.
#if defined(__SANITIZE_ADDRESS__)
constexpr int PromptExitMs = 5000;
#else
constexpr int PromptExitMs = 1000;
#endif

// What ChildProcess::waitForExit reports for a program that a signal ended,
// as a shell does: 128 plus the signal's number.
constexpr int SignalStatusBase = 128;
constexpr int endedBy(int signal) { return SignalStatusBase + signal; }

// A program started by a test, with its standard error kept in a file. The
// destructor kills what is still running.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    void signal(int signal);
    // The exit status once the program has ended within the time, or nothing.
    // A program killed by a signal reports 128 plus the signal's number.
    std::optional<int> waitForExit(int timeoutMs);
    std::string standardError() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string errorPath_;
};

// Runs a command line to completion and returns its standard output.
std::string captureOutput(const std::string& commandLine);

// The path of the built saver.
std::string saverPath();

} // namespace kazami::e2e
