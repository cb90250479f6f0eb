#pragma once

#include "internal/RunTimeOnly.h"

#include "ControlObserver.h"

#include <cstdio>
#include <string>
#include <vector>

namespace forms {

// Writes every control change to a file, one line each: the clock time in
// microseconds, the control, the property, the number and the text. Used to
// measure a real run; nothing is written unless a file is named. A change
// is only kept when it happens; the lines are made and written when the
// program next waits, and at the end, so that the record adds nothing to
// the time a step of the show takes.
class ChangeLog final : public ControlObserver {
public:
    explicit ChangeLog(const std::string& path);
    ~ChangeLog() override;
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    void changed(const ControlChange& change) override;
    void aboutToWait() override;

private:
    std::FILE* file_ = nullptr;
    std::vector<ControlChange> pending_;
};

} // namespace forms
