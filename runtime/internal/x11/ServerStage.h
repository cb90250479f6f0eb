#pragma once

#include "Color.h"
#include "Label.h"
#include "Picture.h"
#include "internal/x11/ServerDisplay.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class Control;
class PictureBox;

// A picture box whose images and labels the X server shows: the box is a
// window with its back colour as background, every image and label a child
// window whose background is its picture, put on the server once. The server
// clips the children to the box and repaints what a move uncovers, so moving
// a picture is one configure request and the client touches no pixel. The
// toolkit's widgets stay in place, for the pointer's sake, but do not paint.
class ServerStage {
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
            return parent == other.parent && scaleX == other.scaleX && scaleY == other.scaleY
                && origin == other.origin && drawingRatio == other.drawingRatio && smooth == other.smooth;
        }
    };

    // Starts showing the children of `box`, or returns null when one of them
    // is not an image or a label, or the parent's pixels are not writable.
    static std::unique_ptr<ServerStage> start(ServerDisplay& display, PictureBox& box, const Placement& placement,
                                              std::uint32_t backRgb);
    ~ServerStage();
    ServerStage(const ServerStage&) = delete;
    ServerStage& operator=(const ServerStage&) = delete;

    const Placement& placement() const { return placement_; }

    // The box's rectangle in the form, in logical pixels, and whether it shows.
    void place(const QRect& rectInForm, bool shown);
    void setBackColor(std::uint32_t rgb);
    // Brings the server's copy of a child up to date (place, visibility,
    // picture, caption). False when the child is one the stage cannot show.
    bool follow(Control& child);
    void forget(const Control& child);

private:
    // What a label looks like: the stage draws it again only when this changes.
    struct LabelLook {
        std::string caption;
        Color fore = 0;
        Color back = 0;
        Alignment alignment = Alignment::Left;
        bool autoSize = false;
        QFont font;
        QSize size;
        bool operator==(const LabelLook& other) const
        {
            return caption == other.caption && fore == other.fore && back == other.back && alignment == other.alignment
                && autoSize == other.autoSize && font == other.font && size == other.size;
        }
    };

    struct Sprite {
        Control* control = nullptr;
        std::uint32_t window = 0;
        QRect rect;
        bool mapped = false;
        // The picture the window shows, by the identity of its pixels, and at what size.
        const void* picture = nullptr;
        QSize pictureSize;
        std::unique_ptr<LabelLook> look;
    };

    struct CachedPicture {
        Picture picture;
        QSize size;
        std::uint32_t pixmap = 0;
    };

    ServerStage(ServerDisplay& display, const Placement& placement, const ServerDisplay::Format& format);

    static bool showable(const Control& child);
    void add(Control& child);
    Sprite* find(const Control& child);
    QRect toDevice(const QRect& logical) const;
    std::uint32_t pixmapFor(const Picture& picture, QSize size);
    std::uint32_t drawLabel(const Label& label, QSize size);

    ServerDisplay& display_;
    Placement placement_;
    ServerDisplay::Format format_;
    std::uint32_t window_ = 0;
    QRect rect_;
    bool mapped_ = false;
    std::vector<Sprite> sprites_;
    std::vector<CachedPicture> pictures_;
};

} // namespace forms
