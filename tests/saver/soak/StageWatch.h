#pragma once

#include "SceneSplitter.h"

#include "runtime/ControlObserver.h"

#include <functional>
#include <string>
#include <vector>

namespace kazami::soak {

// Follows the show scene by scene without keeping its changes: it checks at
// every scene boundary that the stage is empty, checks that the scenes come
// in the show's order, and counts whole cycles. Its memory stays the same
// however long the show runs.
class StageWatch final : public forms::ControlObserver {
public:
    void changed(const forms::ControlChange& change) override;

    int cycles() const { return cycles_; }
    int scenes() const { return scenes_; }
    // Scene boundaries where something still showed, or scenes out of order;
    // only the first few are described.
    int faults() const { return faults_; }
    const std::vector<std::string>& faultNotes() const { return notes_; }

    // Called after each whole cycle with the number of cycles so far.
    std::function<void(int)> onCycle;

private:
    void fault(std::string what);

    testkit::SceneSplitter splitter_;
    int scenes_ = 0;
    int cycles_ = 0;
    int faults_ = 0;
    std::vector<std::string> notes_;
};

} // namespace kazami::soak
