#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/ChildState.h"
#include "internal/surfaces/StageSurface.h"

#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct wl_buffer;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;

namespace forms {

class WaylandConnection;
class WaylandCover;

// A picture box whose images and labels the compositor shows: the box is a
// sub-surface of the form's surface, its ground drawn in the form's own (see
// WaylandCover::setStageGround), and each child
// a sub-surface of the box's, above those made before it, as the toolkit
// stacks them. Each picture goes to the compositor once, as a buffer in
// shared memory; a child that moves only changes its sub-surface's place
// and, where it reaches past the box's edges, the part of its buffer that
// the viewport shows, so the box clips it as the toolkit would. The program
// draws no pixel in a step. The surfaces take no input: the pointer's
// reports come from the form's surface under them.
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
        wp_viewport* viewport = nullptr;
    };
    struct Sprite {
        const void* key = nullptr;
        Layer layer;
        // In the box, in logical pixels.
        QRect rect;
        bool shown = false;
        // What the surface shows now: nothing, or this buffer in this part.
        wl_buffer* attached = nullptr;
        QRect shownPart;
        // The part that shows, in the form's logical pixels.
        QRect onForm;
        // The picture, by the identity of its pixels, at its size.
        const void* picture = nullptr;
        QSize pictureSize;
        wl_buffer* buffer = nullptr;
        // A label's own buffer, drawn again only when its look or size changes.
        std::optional<LabelLook> label;
        QSize labelSize;
        wl_buffer* labelBuffer = nullptr;
    };
    struct CachedPicture {
        Picture picture;
        QSize size;
        wl_buffer* buffer = nullptr;
    };

    explicit WaylandStage(WaylandCover& cover);
    Layer makeLayer(wl_surface* parent);
    // The form's surface is another now (its output went): the box becomes
    // a sub-surface of that one, at the same place.
    void moveTo(wl_surface* formSurface);
    static void destroyLayer(Layer& layer);
    static bool showable(const ChildState& child);
    bool add(const ChildState& child);
    Sprite* find(const void* key);
    wl_buffer* bufferFor(const Picture& picture, QSize size);
    wl_buffer* drawLabel(const LabelLook& look, QSize size);
    // Shows the part of the sprite that lies in the box, or nothing.
    void crop(Sprite& sprite);
    // Applies the changes of a child's surface, through the box's and the form's.
    void commit(wl_surface* child);

    WaylandCover& cover_;
    // Outlives the cover, which may go first.
    WaylandConnection& connection_;
    Layer box_;
    std::uint32_t backRgb_ = 0;
    // What maps the box's surface: one clear pixel. Its ground is drawn in
    // the form's surface.
    wl_buffer* clear_ = nullptr;
    QRect rect_;
    bool mapped_ = false;
    std::vector<Sprite> sprites_;
    std::vector<CachedPicture> pictures_;
};

} // namespace forms
