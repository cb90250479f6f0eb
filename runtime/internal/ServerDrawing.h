#pragma once

#include "internal/RunTimeOnly.h"

#include "BoxLook.h"
#include "internal/DisplayLinks.h"
#include "internal/surfaces/ChildState.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace forms {

class ContainerWidget;
class FormWindow;
class ServerStage;
class StageSurface;
class WaylandStage;
class XConnections;

// Decides who draws what the program shows: the X server or the Wayland
// compositor, where it can hold the pictures and move them itself, or the
// toolkit. It is the one place that knows them all: the toolkit's widgets,
// the server's windows and the compositor's surfaces know nothing of each
// other, nor of the controls.
//
// One is made for each picture box. When the box appears it hands the box's
// children to the server, if every one of them has a look the server can
// draw and the server can take their pictures; from then on it follows
// every change of a child, and gives the whole box back to the toolkit for
// good at the first thing the server cannot do. A form whose every child is
// a box that the server shows has the server fill its window too.
//
// It draws on the display links lent to the forms as it is made: a picture
// box is made by the program's own code, with nothing else to hand it.
class ServerDrawing {
public:
    // `children` gives the box's children as they are now, in the order they were made.
    ServerDrawing(ContainerWidget& box, std::function<std::vector<ChildState>()> children);
    ~ServerDrawing();
    ServerDrawing(const ServerDrawing&) = delete;
    ServerDrawing& operator=(const ServerDrawing&) = delete;

    void followChild(const ChildState& child);
    void forgetChild(const void* key);
    void showLook(const BoxLook& look);
    // Whether the X server or the compositor shows the box now.
    bool onServer() const { return shown() != nullptr; }

    // Has the X server fill a top-level window with black, where it can
    // over `connections`, so that the toolkit paints nothing and keeps no
    // picture of it.
    static void fillBlack(QWidget& window, XConnections* connections);

private:
    StageSurface* shown() const;
    void start();
    // The box of a form that covers the desktop on the program's own
    // Wayland surfaces: whether it is one, whatever became of its stage.
    bool startOnWayland();
    void stop();
    void place();
    void followFormBackground();
    static void fillForm(FormWindow& form, const DisplayLinks& links);

    const DisplayLinks links_;
    ContainerWidget& box_;
    std::function<std::vector<ChildState>()> children_;
    std::unique_ptr<ServerStage> stage_;
    std::unique_ptr<WaylandStage> waylandStage_;
    BoxLook look_;
    // Set once the server has failed the box: trying again at every show
    // would fail again the same way.
    bool toolkitOnly_ = false;
    bool followingHost_ = false;
};

} // namespace forms
