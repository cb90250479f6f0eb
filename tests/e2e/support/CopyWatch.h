#pragma once

#include "ProcessTable.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kazami::e2e {

// Watches, from its own thread, how many copies of a program run below one
// process at each moment, for as long as the object lives: the copies an
// idle daemon starts, say. Each look at the process table is one moment.
class CopyWatch {
public:
    CopyWatch(const ProgramFile& program, pid_t ancestor);
    ~CopyWatch();
    CopyWatch(const CopyWatch&) = delete;
    CopyWatch& operator=(const CopyWatch&) = delete;

    // The copies running at the latest look.
    std::vector<pid_t> running() const;
    // The most that ran at one moment so far.
    size_t most() const { return most_; }
    // Every copy seen so far, in the order they were first seen.
    std::vector<pid_t> seen() const;

private:
    void watch();

    const ProgramFile program_;
    const pid_t ancestor_;
    mutable std::mutex mutex_;
    std::vector<pid_t> running_;
    std::vector<pid_t> seen_;
    std::atomic<size_t> most_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace kazami::e2e
