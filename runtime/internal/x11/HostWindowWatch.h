#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/HostSelection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace forms {

class XConnections;

// The X side of a window that a screen saver host gives the program to draw
// into: found on the display, checked to be one that can be drawn into, and
// watched for its size and its end. The watch goes over the program's own
// connection, whose events the toolkit never sees.
class HostWindowWatch {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    // What the events that arrived tell.
    struct News {
        // The host window was destroyed.
        bool gone = false;
        // With it, the display went away: a server that shuts down destroys
        // every window first and closes the connections after.
        bool displayGone = false;
        // The window's new size, when it changed.
        std::optional<Size> resized;
    };

    // Finds the window that the selection names on the program's own
    // connection and starts watching it there; the connections outlive the
    // watch. Null with a one-line reason when there is no such window or it
    // cannot be drawn into.
    static std::unique_ptr<HostWindowWatch> open(const HostSelection& selection, XConnections& connections,
                                                 std::string& error);
    ~HostWindowWatch();
    HostWindowWatch(const HostWindowWatch&) = delete;
    HostWindowWatch& operator=(const HostWindowWatch&) = delete;

    std::uint32_t id() const { return id_; }
    // The size the window had when the watch began, in physical pixels.
    Size size() const { return size_; }

    // `onNews` hears, on the toolkit's thread, whatever happens to the
    // window from now on; events that arrived with the replies are handed
    // over at the next round of events.
    void follow(std::function<void(const News&)> onNews);

private:
    HostWindowWatch(XConnections& connections, std::uint32_t id, Size size);
    void read(const void* event);

    XConnections& connections_;
    std::uint32_t id_ = 0;
    Size size_;
    std::function<void(const News&)> onNews_;
};

} // namespace forms
