#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace forms {

class XConnections;

// The question a window of the toolkit's asks the window manager before it
// is mapped: which frame it will get (_NET_REQUEST_FRAME_EXTENTS); and the
// answer, a property that the manager puts on the window
// (_NET_FRAME_EXTENTS). Asked over the toolkit's connection, whose windows
// they are, with the toolkit's own event queue left alone.
class FrameExtentsRequests {
public:
    struct Sides {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    // Asks over the toolkit's connection among `connections`, or not at
    // all without them.
    explicit FrameExtentsRequests(const XConnections* connections);

    // Whether a window manager runs that says it answers the question.
    bool managerAnswers() const;
    void ask(std::uint32_t window) const;
    // The frame that the manager has put on record for the window, if it has.
    std::optional<Sides> answer(std::uint32_t window) const;

private:
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t check_ = 0;
    std::uint32_t supported_ = 0;
    std::uint32_t request_ = 0;
    std::uint32_t extents_ = 0;
};

} // namespace forms
