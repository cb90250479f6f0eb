/*
 * Forks a process that registers a copy in the given directory, then sleeps until killed. One byte
 * over a pipe holds the constructor until that attempt is over.
 */
#include "RegisteredChild.h"

#include "internal/LaunchEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace kazami::test {

std::string RegisteredChild::processDisplayKey()
{
    const forms::LaunchEnvironment launch = forms::LaunchEnvironment::fromProcess();
    return forms::ModuleRegistry::displayKey(launch.windowSystem(),
                                             forms::LaunchEnvironment::text(launch.runtimeDirectory));
}

RegisteredChild::RegisteredChild(const std::string& directory, Role role, const std::string& displayKey)
{
    int report[2];
    if (pipe(report) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(report[0]);
        forms::ModuleRegistry registry(directory, displayKey);
        const bool counted = registry.registerCopy(role) && !registry.outvoted();
        const char answer = counted ? '1' : '0';
        [[maybe_unused]] const ssize_t written = write(report[1], &answer, 1);
        for (;;)
            pause();
    }
    // Once the parent's write end is closed, a child that dies before answering yields end of
    // file, so read returns 0 and registered_ is false.
    close(report[1]);
    char answer = 0;
    registered_ = read(report[0], &answer, 1) == 1 && answer == '1';
    close(report[0]);
}

RegisteredChild::~RegisteredChild() { kill(); }

void RegisteredChild::kill()
{
    // Passing -1 to the system call would signal every process it may reach; this also lets the
    // destructor follow an explicit kill.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace kazami::test
