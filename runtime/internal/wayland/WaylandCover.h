#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/wayland/WaylandConnection.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct wl_buffer;
struct wl_output;
struct wl_surface;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace forms {

// Covers every output for the form that covers the desktop, with surfaces
// of the run time's own: where the compositor offers the layer shell, one
// surface in its overlay layer on each output, above every window opened
// before or after it, the first holding the keyboard to itself; elsewhere a
// full-screen window on each output. The first output's surface shows the
// form (its colour, or a picture of it, with the stage's surfaces above
// it); the others stay black. What the seat says on any of them comes out
// through the callbacks.
//
// Outputs come and go while the show runs: one plugged in is covered black
// at once, one that goes takes its surface with it. When the form's own
// output goes, the form moves to the output of those that remain that the
// compositor announced first (the oldest, most likely the one the user
// sits at), which takes the keyboard; those that follow the form's surface
// are told, and the form takes that output's size.
class WaylandCover {
public:
    // Null when the compositor did not give the surfaces a size.
    static std::unique_ptr<WaylandCover> open(WaylandConnection& connection, const std::string& title);
    ~WaylandCover();
    WaylandCover(const WaylandCover&) = delete;
    WaylandCover& operator=(const WaylandCover&) = delete;

    // The cover that shows, or null.
    static WaylandCover* current();

    WaylandConnection& connection() const { return connection_; }
    // What the cover shows, by identity only: the form's window.
    const void* form() const { return form_; }
    void setForm(const void* form) { form_ = form; }
    // The surface that shows the form, in which the stage's surfaces live.
    wl_surface* formSurface() const;
    // Its size in logical pixels.
    QSize size() const;
    // Whether the surfaces are in the layer shell's overlay.
    bool layered() const { return layered_; }

    // The form's surface shows one colour (0xRRGGBB) ...
    void fillForm(std::uint32_t rgb);
    // That part of the form's surface, in its logical pixels, is to be
    // drawn again at its next commit.
    void damageForm(const QRect& rect);
    // The stage's ground, in the form's logical pixels, is drawn in the
    // form's own surface (an empty rectangle: none): the stage's surface
    // holds its pictures but draws nothing itself, so that a compositor that
    // draws every surface in what changed draws one ground there, not two.
    void setStageGround(const QRect& rect, std::uint32_t rgb);
    // ... or a picture of the form.
    void showPicture(const QImage& picture);
    // Applies what changed in the form's surface and those in it.
    void commitForm();

    // The pointer on the form's surface (`onForm`) or on another, in the
    // surface's logical pixels. An entry is a position, not a movement:
    // the first one tells where the pointer rests when the cover appears,
    // and a later one (the compositor gives the pointer to the surfaces
    // again after an output changed its mode, at the same place) is not
    // reported at all. Every motion is.
    std::function<void(const QPointF& position, bool onForm)> onPointer;
    std::function<void(const WaylandConnection::KeyReport& key)> onKey;
    std::function<void()> onCloseRequested;
    // The form's surface took another size.
    std::function<void(QSize size)> onResized;

    // What lives in the form's surface (the stage's sub-surfaces) follows it
    // to another output: `moved` is called with the new surface, before the
    // old one goes. `key` names the follower, for forgetFollower.
    void addFollower(const void* key, std::function<void(wl_surface* formSurface)> moved);
    void forgetFollower(const void* key);

private:
    struct Sheet;
    friend struct CoverListeners;

    explicit WaylandCover(WaylandConnection& connection);
    void addSheet(wl_output* output, bool form, const std::string& title);
    void configured(Sheet& sheet, std::uint32_t width, std::uint32_t height);
    // Fills the sheet with its colour: the form's, or black.
    void paintGround(Sheet& sheet);
    void show(Sheet& sheet, wl_buffer* buffer, QSize bufferSize);
    void closed(Sheet& sheet);
    void outputAdded(wl_output* output);
    // Takes the sheet off the screen for good; the form's moves on first.
    void drop(Sheet& sheet);
    // The keyboard went to another client: the show takes it back.
    void keyboardLost(wl_surface* surface);

    WaylandConnection& connection_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::uint32_t formRgb_ = 0;
    QRect stageRect_;
    std::uint32_t stageRgb_ = 0;
    bool layered_ = false;
    bool positionKnown_ = false;
    // The show gave the keyboard up to take it back, and waits for the
    // compositor's answer.
    bool regaining_ = false;
    // Held while the cover lives, for what the compositor answers later.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    const void* form_ = nullptr;
    std::string title_;
    // The size the form was last given.
    QSize formSize_;
    std::vector<std::pair<const void*, std::function<void(wl_surface*)>>> followers_;
};

} // namespace forms
