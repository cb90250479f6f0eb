#pragma once

#include "runtime/ControlObserver.h"

#include <functional>
#include <string>
#include <vector>

namespace kazami::testkit {

// Keeps every control change in order, and lets a test react to one as it
// happens (for example, End the program after the first full cycle).
class ChangeRecorder final : public forms::ControlObserver {
public:
    void changed(const forms::ControlChange& change) override;

    const std::vector<forms::ControlChange>& changes() const { return changes_; }
    std::vector<forms::ControlChange> of(const std::string& control, forms::Property property) const;
    void clear() { changes_.clear(); }

    std::function<void(const forms::ControlChange&)> onChange;

private:
    std::vector<forms::ControlChange> changes_;
};

} // namespace kazami::testkit
