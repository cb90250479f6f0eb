#pragma once

#include "ChildProcess.h"
#include "Snapshot.h"
#include "TemporaryDirectory.h"
#include "VirtualPointer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kazami::e2e {

// A private Wayland desktop for one test: sway on its headless back end,
// with outputs of the given sizes ("WIDTHxHEIGHT") laid left to right at the
// top, each painted BackgroundRgb, and gone with the object. sway refuses to
// run as root, so a test running as root starts it, and its tools, as an
// ordinary user.
//
// A headless compositor has no input devices, and a client binds a keyboard
// or a pointer only while the seat has one: a virtual keyboard and a virtual
// pointer stay plugged in for the compositor's whole life, so that the keys
// typed and the movements made later reach a client that started in between.
class SwayCompositor {
public:
    static constexpr std::uint32_t BackgroundRgb = 0x2A4D69;

    explicit SwayCompositor(std::vector<std::string> outputs = {"1024x768"});
    // A sway whose `count` outputs are windows on another, headless sway (its
    // Wayland back end) as wide as they are together: closing such a window
    // unplugs its output for good, as pulling a monitor's cable does, which
    // this sway cannot do to a headless output. The host tiles the windows
    // side by side, so that the outputs share its width; a new output takes
    // its share.
    static std::unique_ptr<SwayCompositor> withWindowedOutputs(int count, int width = 2048, int height = 768);
    ~SwayCompositor();
    SwayCompositor(const SwayCompositor&) = delete;
    SwayCompositor& operator=(const SwayCompositor&) = delete;

    // Up, with every output painted.
    bool running() const { return ready_; }
    // Ends the compositor now, as a crash or a session's end does.
    void stop();
    // What a client puts in WAYLAND_DISPLAY: the socket's full path, so that
    // the client may keep a runtime directory of its own.
    const std::string& socketPath() const { return socketPath_; }
    // Each output's place in the layout, in the order given.
    const std::vector<PixelRect>& outputs() const { return outputs_; }
    // What went wrong while starting, and the compositor's own log.
    std::string diagnostics() const;

    // The environment of the saver on this compositor alone: no X display to
    // fall back on, and the runtime directory given, so that copies of other
    // tests do not count.
    std::map<std::string, std::string> saverEnvironment(const std::string& runtimeDirectory) const;
    // Runs one of the desktop's tools (swaymsg, grim, wtype) against this
    // compositor and returns its standard output.
    std::string run(const std::vector<std::string>& command) const;
    // Starts a program that stays, as the desktop's user starts it in the
    // session: an idle daemon, say. Its environment is the test's with
    // WAYLAND_DISPLAY naming this compositor and `environment` over it.
    std::unique_ptr<ChildProcess> startClient(const std::vector<std::string>& command,
                                              std::map<std::string, std::string> environment) const;
    // Gives a folder and everything in it to the desktop's user, so that a
    // program it starts can make it its run directory. False when some of it
    // could not be given.
    bool giveToDesktopUser(const std::string& folder) const;
    // Moves the keyboard focus to the output at `index`.
    bool focusOutput(size_t index) const;
    // Plugs in a new output of that size ("WIDTHxHEIGHT"), to the right of
    // the others, as a monitor or a dock is plugged in while the session
    // runs; it comes last in outputs().
    bool plugOutput(const std::string& size);
    // Unplugs the output at `index` of one with windowed outputs. outputs()
    // then gives those that remain, as the compositor lays them out now.
    bool unplugOutput(size_t index);
    // Gives the output at `index` that scale (2, 1.5) and a mode of that
    // many device pixels ("WIDTHxHEIGHT"): outputs() then gives its place
    // and size in device pixels, as the screenshots hold them.
    bool scaleOutput(size_t index, const std::string& mode, double scale);
    // Types the key named as xkb names it ("a", "Escape").
    void typeKey(const std::string& key) const;
    // Moves the pointer by that many pixels, or clicks where it is.
    bool movePointer(double dx, double dy) { return pointer_ && pointer_->move(dx, dy); }
    bool click() { return pointer_ && pointer_->click(); }
    // The whole layout, with the pointer as the compositor draws it, in
    // device pixels; empty when the screenshot failed.
    Snapshot screenshot() const;

private:
    struct Windowed {
        const SwayCompositor* host;
        int count;
    };
    explicit SwayCompositor(const Windowed& windowed);
    // Starts sway with that configuration and back end, and waits until
    // its sockets are there.
    bool startSway(const std::string& config, const std::map<std::string, std::string>& backEnd);
    // Plugs in the virtual keyboard and pointer, and waits for the outputs
    // to be painted.
    bool finishStart();
    // Reads the outputs' names and places from the compositor.
    bool readOutputs();
    bool tiledAcrossHost() const;
    bool waitForSockets();
    bool addOutputs(const std::vector<std::string>& sizes);
    bool succeeded(const std::vector<std::string>& command) const;
    bool outputsPainted() const;

    kazami::testkit::TemporaryDirectory home_{"kazami-sway"};
    std::string runtimeDirectory_;
    std::string socketPath_;
    std::string ipcSocket_;
    std::vector<PixelRect> outputs_;
    // The compositor's name of each output in outputs_, and how many it
    // has made: a new one is named after the count.
    std::vector<std::string> names_;
    int made_ = 1;
    // The screenshots are taken in device pixels: at the scale of the
    // output that was given one.
    std::string captureScale_ = "1";
    std::unique_ptr<ChildProcess> sway_;
    // The sway whose windows are this one's outputs, when they are windows.
    std::unique_ptr<SwayCompositor> host_;
    // The same, while this one starts, before it holds it.
    const SwayCompositor* hostOf_ = nullptr;
    std::unique_ptr<ChildProcess> keyboard_;
    std::unique_ptr<VirtualPointer> pointer_;
    std::string failure_;
    bool ready_ = false;
};

} // namespace kazami::e2e
