#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/ChildState.h"
#include "internal/surfaces/StageSurface.h"
#include "internal/x11/ServerDisplay.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace forms {

class WindowEndWatch;
class XConnections;

// A picture box whose images and labels the X server shows. The box is a
// window with its back colour as background. The pictures are put on the
// server once, as pixmaps. The images made before any label are painted
// into the box's window by copies from their pixmaps: a picture that moves
// is copied to its new place and only the strip it left is filled again,
// which costs the server about half of what moving a window costs. Every
// other child (a label, and any image made after one) is a child window
// whose background is its picture, above the painted images as the toolkit
// stacks them; the server clips the copies to the space the windows leave.
// The client touches no pixel of a picture after it went up. The toolkit's
// widgets stay in place, for the pointer's sake, but do not paint.
class ServerStage : public StageSurface {
public:
    // Where the stage is shown: the X window it lives in, how many device
    // pixels of that window make one logical pixel of the form, and where in
    // it the form's top left corner is, in device pixels.
    struct Placement {
        std::uint32_t parent = 0;
        double scaleX = 1;
        double scaleY = 1;
        QPoint origin;
        // The pixel ratio at which the toolkit would draw the form; a label
        // is drawn at that ratio, then scaled if the placement differs.
        double drawingRatio = 1;
        // A picture shown smaller than its pixels is smoothed (a preview);
        // enlarged by a whole factor it stays sharp.
        bool smooth = false;
        bool operator==(const Placement& other) const
        {
            return parent == other.parent && scaleX == other.scaleX && scaleY == other.scaleY && origin == other.origin
                && drawingRatio == other.drawingRatio && smooth == other.smooth;
        }
    };

    // Starts showing a box's children, given in the order they were made, or
    // returns null when one of them has no look the stage can draw (it is
    // not an image or a label), the parent's pixels are not writable, or
    // the server could not take a picture. The stage's window is watched
    // for its end over the program's own connection among `connections`,
    // which outlive the stage.
    static std::unique_ptr<ServerStage> start(XConnections& connections, ServerDisplay& display,
                                              const std::vector<ChildState>& children, const Placement& placement,
                                              std::uint32_t backRgb);
    ~ServerStage() override;
    ServerStage(const ServerStage&) = delete;
    ServerStage& operator=(const ServerStage&) = delete;

    const Placement& placement() const { return placement_; }

    void place(const QRect& rectInForm, bool shown) override;
    void setBackColor(std::uint32_t rgb) override;
    bool follow(const ChildState& child) override;
    void forget(const void* key) override;

    // Hears that another client destroyed the box's window: nothing the
    // stage holds shows any more.
    std::function<void()> onWindowLost;

private:
    struct Sprite {
        const void* key = nullptr;
        // None for an image painted into the box's own window.
        std::uint32_t window = 0;
        // In the box's window, in device pixels.
        QRect rect;
        bool mapped = false;
        // The picture shown, by the identity of its pixels, and at what size.
        const void* picture = nullptr;
        QSize pictureSize;
        // The pixmap the picture is in: a painted image is copied from it,
        // a window has it as its background.
        std::uint32_t pixmap = 0;
        // The label the window shows, and at what size: it is drawn again
        // only when either changes.
        std::optional<LabelLook> label;
        QSize labelSize;
    };

    struct CachedPicture {
        Picture picture;
        QSize size;
        std::uint32_t pixmap = 0;
    };

    ServerStage(ServerDisplay& display, const Placement& placement, const ServerDisplay::Format& format);

    static bool showable(const ChildState& child);
    bool add(const ChildState& child);
    Sprite* find(const void* key);
    bool followPainted(Sprite& sprite, const ChildState& child);
    // Gives the sprite the picture at `size`, put on the server unless it
    // has it already: whether it changed, or nothing when the server refused.
    std::optional<bool> takePicture(Sprite& sprite, const Picture& picture, QSize size);
    // Fills `region` with the background where `clearFirst` asks, then
    // paints into it every painted image that shows there, bottom first.
    void repaint(const QRegion& region, bool clearFirst);
    // The same for rectangles that do not overlap.
    void repaint(const QRect* begin, const QRect* end, bool clearFirst);
    // Paints an image whole, and over it what lies above it.
    void paintFrom(const Sprite& sprite);
    // Makes the list of the painted images that show again, after one of
    // them appeared or went.
    void listShownPainted();
    QRect toDevice(const QRect& logical) const;
    std::optional<std::uint32_t> pixmapFor(const Picture& picture, QSize size);
    std::optional<std::uint32_t> drawLabel(const LabelLook& look, QSize logical, QSize size);

    ServerDisplay& display_;
    Placement placement_;
    ServerDisplay::Format format_;
    std::uint32_t window_ = 0;
    std::uint32_t copier_ = 0;
    QRect rect_;
    bool mapped_ = false;
    std::vector<Sprite> sprites_;
    // The painted images that show, bottom first: what a step paints over
    // is looked for among these few (one, in a slide), not among every child.
    std::vector<const Sprite*> shownPainted_;
    std::vector<CachedPicture> pictures_;
    std::unique_ptr<WindowEndWatch> endWatch_;
};

} // namespace forms
