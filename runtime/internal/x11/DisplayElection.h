#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <memory>
#include <string>

namespace forms {

class XConnections;

// An election held on the X server itself: the copy whose window owns a
// selection named after what is elected wins it. The server makes it
// atomic (the owner is looked for and set under a grab of the server, so of
// copies asking together exactly one finds it free), server-wide (every
// screen of the display and every way of writing its name meet at the same
// server, whatever directory each copy keeps its files in), and safe from
// crashes (the selection goes with its window, which goes with the
// connection). It is held on the program's own connection, which lasts as
// long as the process.
class DisplayElection {
public:
    enum class Outcome { Elected, Outvoted, Failed };

    // Whether an election can be held: the program's own connection to an X
    // server is open among `connections`.
    static bool available(const XConnections* connections);
    // Takes part, over the program's own connection among `connections`,
    // which outlive the election. The elected copy holds the selection
    // until the object goes (or its connection does).
    DisplayElection(XConnections& connections, const std::string& selection);
    ~DisplayElection();
    DisplayElection(const DisplayElection&) = delete;
    DisplayElection& operator=(const DisplayElection&) = delete;

    Outcome outcome() const { return outcome_; }

    // The selection a module's show is elected by, for example
    // "_KAZAMI_SCR_SHOW" for kazami.scr.
    static std::string showSelection(const std::string& moduleName);

private:
    XConnections& connections_;
    std::uint32_t window_ = 0;
    Outcome outcome_ = Outcome::Failed;
};

} // namespace forms
