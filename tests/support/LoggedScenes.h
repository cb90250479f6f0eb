#pragma once

#include "SceneSplitter.h"

#include "runtime/Clock.h"

#include <istream>
#include <string>
#include <vector>

namespace kazami::testkit {

// The scenes of a real run, split by the scene splitter from the run time's
// record of control changes (KAZAMI_CHANGE_LOG): one line a change, "time
// control property number text".
class LoggedScenes {
public:
    struct Scene {
        const ShowScene* scene;
        forms::Micros opened;
        forms::Micros closed;
        // The picture the display image held as the scene closed.
        std::string picture;
    };

    // Reads the whole record; lines that are not changes are passed over.
    explicit LoggedScenes(std::istream& log);

    // Every scene that closed in the record, in order.
    const std::vector<Scene>& scenes() const { return scenes_; }
    int changes() const { return changes_; }

private:
    std::vector<Scene> scenes_;
    int changes_ = 0;
};

} // namespace kazami::testkit
