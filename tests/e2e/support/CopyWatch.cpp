/*
 * Samples the process table from a background thread that runs from construction until the
 * destructor sets stop_ and joins it. Each round replaces the latest list, appends pids not yet
 * seen and raises the peak. The mutex guards the two lists; the peak and the stop flag are
 * atomics.
 */
#include "CopyWatch.h"

#include <algorithm>
#include <chrono>

namespace kazami::e2e {
namespace {

// Often enough that a copy which lives long enough to draw is never missed.
constexpr int LookIntervalMs = 2;

} // namespace

// thread_ is declared last, so watch() starts only after the members it uses are initialised.
CopyWatch::CopyWatch(const ProgramFile& program, pid_t ancestor)
    : program_(program)
    , ancestor_(ancestor)
    , thread_([this] { watch(); })
{
}

CopyWatch::~CopyWatch()
{
    stop_ = true;
    thread_.join();
}

std::vector<pid_t> CopyWatch::running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

std::vector<pid_t> CopyWatch::seen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void CopyWatch::watch()
{
    while (!stop_) {
        const std::vector<pid_t> now = copiesRunning(program_, ancestor_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = now;
            for (pid_t pid : now) {
                if (std::find(seen_.begin(), seen_.end(), pid) == seen_.end())
                    seen_.push_back(pid);
            }
        }
        most_ = std::max(most_.load(), now.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(LookIntervalMs));
    }
}

} // namespace kazami::e2e
