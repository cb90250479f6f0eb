#include "internal/serverwindows/ServerStage.h"

#include "internal/CaptionPainter.h"
#include "internal/ProgramName.h"
#include "internal/x11/WindowEndWatch.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace forms {
namespace {

int scaled(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

// The stage goes back to the toolkit's drawing, which looks the same; the
// line tells why the server does less than it could, once.
void sayRefused()
{
    static bool said = false;
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "%s: the X server could not hold a picture; the stage is drawn by the toolkit instead\n",
                 ProgramName::get().c_str());
}

// A place is rounded the same way on either side of the origin, half a pixel
// up, so that a picture sliding in from the left moves by even steps.
int placed(int logical, double scale) { return static_cast<int>(std::floor(logical * scale + 0.5)); }

// The most rectangles that one rectangle less another leaves: a band above,
// one on either side, one below.
constexpr std::size_t MostUncovered = 4;

// What of `before` that `after` does not cover, in bands from the top as a
// region would give it, without a region's heap: a step of a moving image
// computes this.
std::size_t uncovered(const QRect& before, const QRect& after, std::array<QRect, MostUncovered>& out)
{
    if (before.isEmpty())
        return 0;
    const QRect both = before & after;
    if (both.isEmpty()) {
        out[0] = before;
        return 1;
    }
    std::size_t count = 0;
    const QRect bands[] = {
        QRect(before.left(), before.top(), before.width(), both.top() - before.top()),
        QRect(before.left(), both.top(), both.left() - before.left(), both.height()),
        QRect(both.right() + 1, both.top(), before.right() - both.right(), both.height()),
        QRect(before.left(), both.bottom() + 1, before.width(), before.bottom() - both.bottom()),
    };
    for (const QRect& band : bands) {
        if (!band.isEmpty())
            out[count++] = band;
    }
    return count;
}

} // namespace

std::unique_ptr<ServerStage> ServerStage::start(XConnections& connections, ServerDisplay& display,
                                                const std::vector<ChildState>& children, const Placement& placement,
                                                std::uint32_t backRgb)
{
    if (!std::all_of(children.begin(), children.end(), showable))
        return nullptr;
    const std::optional<ServerDisplay::Format> format = display.formatOf(placement.parent);
    if (!format)
        return nullptr;
    std::unique_ptr<ServerStage> stage(new ServerStage(display, placement, *format));
    stage->window_ =
        display.createWindow(placement.parent, QRect(0, 0, 1, 1), *format, ServerDisplay::pixelOf(*format, backRgb));
    stage->copier_ = display.createCopier(stage->window_);
    ServerStage* const self = stage.get();
    display.watchExposures(stage->window_, [self](const QRect& exposed) { self->repaint(exposed, false); });
    stage->endWatch_ = std::make_unique<WindowEndWatch>(connections, stage->window_, [self] {
        // The handler may end the stage, and with it itself.
        if (const std::function<void()> lost = self->onWindowLost)
            lost();
    });
    // The children in the order they were made, each above the one before,
    // as the toolkit stacks them.
    for (const ChildState& child : children) {
        if (!stage->add(child))
            return nullptr;
    }
    return stage;
}

ServerStage::ServerStage(ServerDisplay& display, const Placement& placement, const ServerDisplay::Format& format)
    : display_(display)
    , placement_(placement)
    , format_(format)
{
}

ServerStage::~ServerStage()
{
    // Destroying the box's window takes its children with it; the pictures
    // go once no window shows them.
    display_.forgetExposures(window_);
    display_.freeCopier(copier_);
    display_.destroyWindow(window_);
    for (const CachedPicture& cached : pictures_)
        display_.freePixmap(cached.pixmap);
    display_.flush();
}

bool ServerStage::showable(const ChildState& child) { return !std::holds_alternative<std::monostate>(child.look); }

bool ServerStage::add(const ChildState& child)
{
    Sprite sprite;
    sprite.key = child.key;
    // An image under which no child window lies is painted into the box's
    // window; everything from the first label on is a window of its own,
    // so that each child stays above those made before it.
    const bool painted = std::holds_alternative<const ImageLook*>(child.look)
        && std::all_of(sprites_.begin(), sprites_.end(), [](const Sprite& s) { return s.window == 0; });
    if (!painted)
        sprite.window = display_.createWindow(window_, QRect(0, 0, 1, 1), format_, ServerDisplay::pixelOf(format_, 0));
    sprites_.push_back(std::move(sprite));
    // The vector may have moved every sprite.
    listShownPainted();
    return follow(child);
}

ServerStage::Sprite* ServerStage::find(const void* key)
{
    for (Sprite& sprite : sprites_) {
        if (sprite.key == key)
            return &sprite;
    }
    return nullptr;
}

QRect ServerStage::toDevice(const QRect& logical) const
{
    // On a screen of one device pixel to the pixel, as the show's mostly
    // is, a move has nothing to scale or round.
    if (placement_.scaleX == 1 && placement_.scaleY == 1)
        return logical;
    // The size is scaled apart from the place, so that a picture that moves
    // keeps one device size at a fractional scale: rounding both edges would
    // let it gain and lose a column as it goes, each width a picture of its own.
    return QRect(placed(logical.x(), placement_.scaleX), placed(logical.y(), placement_.scaleY),
                 scaled(logical.width(), placement_.scaleX), scaled(logical.height(), placement_.scaleY));
}

void ServerStage::place(const QRect& rectInForm, bool shown)
{
    const QRect rect = toDevice(rectInForm).translated(placement_.origin);
    shown = shown && !rect.isEmpty();
    const bool resized = rect.size() != rect_.size();
    if (rect != rect_) {
        rect_ = rect;
        display_.moveResize(window_, rect);
    }
    const bool newlyShown = shown && !mapped_;
    if (shown != mapped_) {
        mapped_ = shown;
        display_.setMapped(window_, shown);
    }
    // The server has the new parts filled with the background and will
    // say so; painting them now, not when its word comes, shows no gap.
    if (shown && (resized || newlyShown))
        repaint(QRegion(0, 0, rect_.width(), rect_.height()), false);
    display_.flushSoon();
}

void ServerStage::setBackColor(std::uint32_t rgb)
{
    display_.setBackgroundPixel(window_, ServerDisplay::pixelOf(format_, rgb));
    display_.repaint(window_);
    repaint(QRegion(0, 0, rect_.width(), rect_.height()), false);
    display_.flushSoon();
}

void ServerStage::forget(const void* key)
{
    const auto it =
        std::find_if(sprites_.begin(), sprites_.end(), [key](const Sprite& sprite) { return sprite.key == key; });
    if (it == sprites_.end())
        return;
    const bool uncovers = it->window == 0 && it->mapped;
    const QRect left = it->rect;
    if (it->window != 0)
        display_.destroyWindow(it->window);
    sprites_.erase(it);
    listShownPainted();
    if (uncovers)
        repaint(QRegion(left), true);
    display_.flushSoon();
}

bool ServerStage::follow(const ChildState& child)
{
    Sprite* sprite = find(child.key);
    if (!sprite) {
        // A control made after the stage started goes on top, as in the toolkit.
        if (!showable(child))
            return false;
        return add(child);
    }
    if (sprite->window == 0)
        return followPainted(*sprite, child);
    const QRect rect = toDevice(child.rect);
    bool shown = child.visible && !rect.isEmpty();
    bool newBackground = false;
    // The picture or the caption is brought up to date only while it shows.
    if (const auto* const* looked = std::get_if<const ImageLook*>(&child.look)) {
        const ImageLook& image = **looked;
        shown = shown && !image.picture.isEmpty();
        const std::optional<bool> changed = shown ? takePicture(*sprite, image.picture, rect.size()) : false;
        if (!changed)
            return false;
        if (*changed) {
            display_.setBackgroundPixmap(sprite->window, sprite->pixmap);
            newBackground = true;
        }
    } else if (const auto* const* labelled = std::get_if<const LabelLook*>(&child.look); labelled && shown) {
        const LabelLook& label = **labelled;
        if (!sprite->label || !(*sprite->label == label) || sprite->labelSize != rect.size()) {
            const std::optional<std::uint32_t> pixmap = drawLabel(label, child.rect.size(), rect.size());
            if (!pixmap)
                return false;
            display_.setBackgroundPixmap(sprite->window, *pixmap);
            // The window holds on to its background; the name can go now.
            display_.freePixmap(*pixmap);
            sprite->label = label;
            sprite->labelSize = rect.size();
            newBackground = true;
        }
    }
    if (rect != sprite->rect) {
        sprite->rect = rect;
        display_.moveResize(sprite->window, rect);
    }
    if (shown != sprite->mapped) {
        sprite->mapped = shown;
        display_.setMapped(sprite->window, shown);
    } else if (newBackground && shown) {
        display_.repaint(sprite->window);
    }
    display_.flushSoon();
    return true;
}

bool ServerStage::followPainted(Sprite& sprite, const ChildState& child)
{
    const Picture& picture = std::get<const ImageLook*>(child.look)->picture;
    const QRect rect = toDevice(child.rect);
    const bool shown = child.visible && !rect.isEmpty() && !picture.isEmpty();
    const std::optional<bool> newPicture = shown ? takePicture(sprite, picture, rect.size()) : false;
    if (!newPicture)
        return false;
    const QRect before = sprite.mapped ? sprite.rect : QRect();
    const QRect after = shown ? rect : QRect();
    const bool moved = !(before.isEmpty() && after.isEmpty()) && before != after;
    std::array<QRect, MostUncovered> left;
    const std::size_t leftCount = uncovered(before, after, left);
    sprite.rect = rect;
    if (shown != sprite.mapped) {
        sprite.mapped = shown;
        listShownPainted();
    }
    // Only the strip the image has left is filled again, with what lies
    // there; the image itself is copied over whatever it now covers.
    repaint(left.data(), left.data() + leftCount, true);
    if (shown && (moved || *newPicture))
        paintFrom(sprite);
    display_.flushSoon();
    return true;
}

void ServerStage::listShownPainted()
{
    shownPainted_.clear();
    for (const Sprite& sprite : sprites_) {
        if (sprite.window == 0 && sprite.mapped)
            shownPainted_.push_back(&sprite);
    }
}

void ServerStage::repaint(const QRegion& region, bool clearFirst) { repaint(region.begin(), region.end(), clearFirst); }

void ServerStage::repaint(const QRect* begin, const QRect* end, bool clearFirst)
{
    if (begin == end || !mapped_)
        return;
    if (clearFirst) {
        for (const QRect* rect = begin; rect != end; ++rect)
            display_.clear(window_, *rect);
    }
    for (const Sprite* sprite : shownPainted_) {
        // The rectangles do not overlap, so neither do their parts.
        for (const QRect* rect = begin; rect != end; ++rect) {
            const QRect part = *rect & sprite->rect;
            if (!part.isEmpty())
                display_.copy(copier_, sprite->pixmap, part.topLeft() - sprite->rect.topLeft(), window_, part);
        }
    }
}

void ServerStage::paintFrom(const Sprite& sprite)
{
    if (!mapped_)
        return;
    display_.copy(copier_, sprite.pixmap, QPoint(0, 0), window_, sprite.rect);
    // Those listed after it lie above it.
    const auto it = std::find(shownPainted_.begin(), shownPainted_.end(), &sprite);
    for (auto above = it == shownPainted_.end() ? it : it + 1; above != shownPainted_.end(); ++above) {
        const Sprite& other = **above;
        const QRect overlap = other.rect.intersected(sprite.rect);
        display_.copy(copier_, other.pixmap, overlap.topLeft() - other.rect.topLeft(), window_, overlap);
    }
}

std::optional<bool> ServerStage::takePicture(Sprite& sprite, const Picture& picture, QSize size)
{
    if (sprite.picture == picture.identity() && sprite.pictureSize == size)
        return false;
    const std::optional<std::uint32_t> pixmap = pixmapFor(picture, size);
    if (!pixmap)
        return std::nullopt;
    sprite.picture = picture.identity();
    sprite.pictureSize = size;
    sprite.pixmap = *pixmap;
    return true;
}

std::optional<std::uint32_t> ServerStage::pixmapFor(const Picture& picture, QSize size)
{
    for (const CachedPicture& cached : pictures_) {
        if (cached.picture.identity() == picture.identity() && cached.size == size)
            return cached.pixmap;
    }
    QImage image = picture.image();
    if (image.size() != size) {
        image = image.convertToFormat(QImage::Format_RGB32)
                    .scaled(size, Qt::IgnoreAspectRatio,
                            placement_.smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    // Only a picture the server holds is kept: a refused one is asked for
    // again, not shown as the black of a pixmap that is not there.
    const std::optional<std::uint32_t> pixmap = display_.upload(image, window_, format_);
    if (pixmap)
        pictures_.push_back(CachedPicture{picture, size, *pixmap});
    else
        sayRefused();
    return pixmap;
}

std::optional<std::uint32_t> ServerStage::drawLabel(const LabelLook& look, QSize logical, QSize size)
{
    // Drawn as the toolkit draws it at the form's pixel ratio, into pixels
    // of the window's own layout as the toolkit's backing store has them: a
    // glyph's edge blended at 16 bits a pixel is not the same as one blended
    // at 32 and then converted.
    const double ratio = placement_.drawingRatio;
    QImage image(QSize(scaled(logical.width(), ratio), scaled(logical.height(), ratio)), format_.pixels);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        CaptionPainter::paint(painter, look, logical, QGuiApplication::palette());
    }
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::optional<std::uint32_t> pixmap = display_.upload(image, window_, format_);
    if (!pixmap)
        sayRefused();
#if defined(__GLIBC__)
    // Laying out and drawing a caption leaves free heap behind (the text's
    // layout, the glyphs' outlines, the picture); it goes back to the system
    // now instead of staying with the saver for the rest of its run.
    image = QImage();
    malloc_trim(0);
#endif
    return pixmap;
}

} // namespace forms
