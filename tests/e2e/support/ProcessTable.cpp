#include "ProcessTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kazami::e2e {
namespace {

constexpr pid_t InitProcess = 1;

std::string procPath(pid_t pid, const char* entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

std::vector<pid_t> allProcesses()
{
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(c) != 0; }))
            found.push_back(std::stoi(name));
    }
    return found;
}

} // namespace

// A process may end while its entry is read: the kernel then answers the read
// with an error (ESRCH), which a standard stream turns into an exception. What
// was read until then is all there is to know of a process that is gone.
std::string readProcEntry(pid_t pid, const char* entry)
{
    std::string text;
    const int fd = open(procPath(pid, entry).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    std::array<char, 4096> chunk{};
    for (ssize_t got; (got = read(fd, chunk.data(), chunk.size())) > 0;)
        text.append(chunk.data(), static_cast<size_t>(got));
    close(fd);
    return text;
}

std::optional<ProgramFile> programFileAt(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return ProgramFile{info.st_dev, info.st_ino};
}

std::vector<pid_t> processesRunning(const ProgramFile& program)
{
    std::vector<pid_t> found;
    for (pid_t pid : allProcesses()) {
        // The link of a zombie leads nowhere.
        const std::optional<ProgramFile> running = programFileAt(procPath(pid, "exe"));
        if (running && running->device == program.device && running->inode == program.inode)
            found.push_back(pid);
    }
    return found;
}

std::vector<pid_t> copiesRunning(const ProgramFile& program, pid_t ancestor)
{
    const std::vector<pid_t> all = processesRunning(program);
    std::vector<pid_t> copies;
    for (pid_t pid : all) {
        const pid_t parent = parentOf(pid);
        if (std::find(all.begin(), all.end(), parent) != all.end())
            continue;
        bool below = ancestor == 0;
        for (pid_t up = parent; !below && up > InitProcess; up = parentOf(up))
            below = up == ancestor;
        if (below)
            copies.push_back(pid);
    }
    return copies;
}

pid_t parentOf(pid_t pid)
{
    const std::string text = readProcEntry(pid, "stat");
    // The command name in parentheses may hold spaces; the fields after it do not.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

std::optional<std::string> environmentOf(pid_t pid, const std::string& variable)
{
    std::istringstream environment(readProcEntry(pid, "environ"));
    const std::string prefix = variable + "=";
    for (std::string entry; std::getline(environment, entry, '\0');) {
        if (entry.rfind(prefix, 0) == 0)
            return entry.substr(prefix.size());
    }
    return std::nullopt;
}

std::vector<pid_t> processesStartedWith(const std::string& variable, const std::string& value)
{
    // A zombie's environment reads as empty.
    std::vector<pid_t> found;
    for (pid_t pid : allProcesses()) {
        if (environmentOf(pid, variable) == value)
            found.push_back(pid);
    }
    return found;
}

} // namespace kazami::e2e
