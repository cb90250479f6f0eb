#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/ChildState.h"
#include "internal/surfaces/StageSurface.h"
#include "internal/wayland/WaylandConnection.h"

#include <QRect>
#include <QSize>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

struct wl_buffer;
struct wl_subsurface;
struct wl_surface;

namespace forms {

class WaylandConnection;
class WaylandCover;

// A picture box whose images and labels the compositor shows: the box's
// ground is drawn in the form's own surface (see WaylandCover::setStageGround),
// and each child is a sub-surface of the form's, above those made before it,
// as the toolkit stacks them. Each picture goes to the compositor once, as a
// buffer in shared memory; a child that moves only changes its sub-surface's
// place and, where it reaches past the box's edges, shows a buffer of the
// part that lies in the box, made over the same memory, so the box clips it
// as the toolkit would. No surface of the box's own lies between: a step
// commits the child and the form, and the compositor walks one surface less.
// The program draws and copies no pixel in a step. The surfaces take no
// input: the pointer's reports come from the form's surface under them.
class WaylandStage : public StageSurface {
public:
    // Starts showing a box's children, given in the order they were made,
    // or returns null when one of them has no look the stage can draw or
    // the compositor could not take a picture.
    static std::unique_ptr<WaylandStage> start(WaylandCover& cover, const std::vector<ChildState>& children,
                                               std::uint32_t backRgb);
    ~WaylandStage() override;
    WaylandStage(const WaylandStage&) = delete;
    WaylandStage& operator=(const WaylandStage&) = delete;

    void place(const QRect& rectInForm, bool shown) override;
    void setBackColor(std::uint32_t rgb) override;
    bool follow(const ChildState& child) override;
    void forget(const void* key) override;

private:
    struct Layer {
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
    };
    struct Sprite {
        const void* key = nullptr;
        Layer layer;
        // In the box, in logical pixels.
        QRect rect;
        bool shown = false;
        // What the surface shows now: nothing, or this part of this picture,
        // at this place on the form.
        const WaylandConnection::SharedPicture* shownPicture = nullptr;
        QRect shownPart;
        QPoint shownAt;
        // The buffer of that part where it is not the whole picture, the
        // sprite's own.
        wl_buffer* partBuffer = nullptr;
        // The part that shows, in the form's logical pixels.
        QRect onForm;
        // The picture, by the identity of its pixels, at its size.
        const void* picture = nullptr;
        QSize pictureSize;
        // What it is to show: a cached picture or its label's own.
        const WaylandConnection::SharedPicture* source = nullptr;
        // A label's own picture, drawn again only when its look or size
        // changes; held apart, since `source` points to it as the sprites move.
        std::optional<LabelLook> label;
        QSize labelSize;
        std::unique_ptr<WaylandConnection::SharedPicture> labelPicture;
    };
    struct CachedPicture {
        Picture picture;
        QSize size;
        WaylandConnection::SharedPicture shared;
    };

    explicit WaylandStage(WaylandCover& cover);
    Layer makeLayer(wl_surface* parent);
    // The form's surface is another now (its output went): the box becomes
    // a sub-surface of that one, at the same place.
    void moveTo(wl_surface* formSurface);
    static void destroyLayer(Layer& layer);
    static void destroySprite(Sprite& sprite);
    static bool showable(const ChildState& child);
    bool add(const ChildState& child);
    Sprite* find(const void* key);
    const WaylandConnection::SharedPicture* pictureFor(const Picture& picture, QSize size);
    WaylandConnection::SharedPicture drawLabel(const LabelLook& look, QSize size);
    // Shows that part of the sprite's picture, or nothing.
    void show(Sprite& sprite, const QRect& part);
    // Shows the part of the sprite that lies in the box, or nothing.
    void crop(Sprite& sprite);
    // Applies the changes of a child's surface with the form's.
    void commit(wl_surface* child);

    WaylandCover& cover_;
    // Outlives the cover, which may go first.
    WaylandConnection& connection_;
    std::uint32_t backRgb_ = 0;
    // The box, in the form's logical pixels, and whether it shows.
    QRect rect_;
    bool mapped_ = false;
    std::vector<Sprite> sprites_;
    // A deque, since the sprites point into it as it grows.
    std::deque<CachedPicture> pictures_;
};

} // namespace forms
