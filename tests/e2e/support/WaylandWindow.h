#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kazami::e2e {

// An ordinary application window on a Wayland desktop, opened by the test
// as a chat window or a dialog would pop up: a top-level window of one
// colour that counts the keys it is given. It lives on a connection of its
// own, served whenever the test asks about it.
class WaylandWindow {
public:
    static constexpr std::uint32_t Rgb = 0xD02090;

    // Opens the window on the compositor whose socket is `socketPath`.
    WaylandWindow(const std::string& socketPath, int width, int height);
    ~WaylandWindow();
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // The compositor took the window and it shows its colour.
    bool shown();
    // Keys pressed while the window had the keyboard.
    int keysReceived();
    // Whether the compositor ever gave the window the keyboard.
    bool hadKeyboard();

    // What the window's listeners keep.
    struct State;

private:
    void serve();
    std::unique_ptr<State> state_;
};

} // namespace kazami::e2e
