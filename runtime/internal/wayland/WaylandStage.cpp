#include "internal/wayland/WaylandStage.h"

#include "internal/CaptionPainter.h"
#include "internal/wayland/WaylandCover.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <wayland-client.h>

#include <algorithm>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace forms {
namespace {

// The stage goes back to the toolkit's drawing; the line tells why, once.
void sayRefused()
{
    static bool said = false;
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "%s: the compositor could not take a picture; the stage is drawn by the toolkit instead\n",
                 QCoreApplication::applicationName().toUtf8().constData());
}

} // namespace

WaylandStage::WaylandStage(WaylandCover& cover)
    : cover_(cover)
    , connection_(cover.connection())
{
}

std::unique_ptr<WaylandStage> WaylandStage::start(WaylandCover& cover, const std::vector<ChildState>& children,
                                                  std::uint32_t backRgb)
{
    if (!std::all_of(children.begin(), children.end(), showable))
        return nullptr;
    std::unique_ptr<WaylandStage> stage(new WaylandStage(cover));
    stage->backRgb_ = backRgb;
    WaylandStage* const self = stage.get();
    cover.addFollower(self, [self](wl_surface* formSurface) { self->moveTo(formSurface); });
    for (const ChildState& child : children) {
        if (!stage->add(child))
            return nullptr;
    }
    return stage;
}

WaylandStage::~WaylandStage()
{
    for (Sprite& sprite : sprites_)
        destroySprite(sprite);
    if (WaylandCover::current() == &cover_) {
        cover_.forgetFollower(this);
        cover_.setStageGround(QRect(), backRgb_);
        cover_.commitForm();
    }
    connection_.flushSoon();
    for (CachedPicture& cached : pictures_)
        WaylandConnection::release(cached.shared);
}

WaylandStage::Layer WaylandStage::makeLayer(wl_surface* parent)
{
    WaylandConnection& connection = connection_;
    Layer layer;
    layer.surface = wl_compositor_create_surface(connection.compositor());
    layer.subsurface = wl_subcompositor_get_subsurface(connection.subcompositor(), layer.surface, parent);
    // The pointer passes through to the form's surface, which reports it
    // in the form's own coordinates.
    wl_region* none = wl_compositor_create_region(connection.compositor());
    wl_surface_set_input_region(layer.surface, none);
    wl_region_destroy(none);
    return layer;
}

void WaylandStage::moveTo(wl_surface* formSurface)
{
    // A sub-surface cannot change its parent; a surface may take the role
    // again once its old role object is gone. Each picture keeps its buffer
    // and its place on the form, which the new parent's commit applies.
    for (Sprite& sprite : sprites_) {
        wl_subsurface_destroy(sprite.layer.subsurface);
        sprite.layer.subsurface =
            wl_subcompositor_get_subsurface(connection_.subcompositor(), sprite.layer.surface, formSurface);
        wl_subsurface_set_position(sprite.layer.subsurface, sprite.shownAt.x(), sprite.shownAt.y());
        wl_surface_commit(sprite.layer.surface);
        cover_.damageForm(sprite.onForm);
    }
    cover_.commitForm();
}

void WaylandStage::destroyLayer(Layer& layer)
{
    if (layer.subsurface)
        wl_subsurface_destroy(layer.subsurface);
    if (layer.surface)
        wl_surface_destroy(layer.surface);
    layer = Layer{};
}

void WaylandStage::destroySprite(Sprite& sprite)
{
    destroyLayer(sprite.layer);
    if (sprite.partBuffer)
        wl_buffer_destroy(sprite.partBuffer);
    if (sprite.labelPicture)
        WaylandConnection::release(*sprite.labelPicture);
}

bool WaylandStage::showable(const ChildState& child) { return !std::holds_alternative<std::monostate>(child.look); }

bool WaylandStage::add(const ChildState& child)
{
    Sprite sprite;
    sprite.key = child.key;
    // Made last, the surface lies above every one made before it.
    sprite.layer = makeLayer(cover_.formSurface());
    sprites_.push_back(std::move(sprite));
    return follow(child);
}

WaylandStage::Sprite* WaylandStage::find(const void* key)
{
    for (Sprite& sprite : sprites_) {
        if (sprite.key == key)
            return &sprite;
    }
    return nullptr;
}

void WaylandStage::place(const QRect& rectInForm, bool shown)
{
    shown = shown && !rectInForm.isEmpty();
    const bool changed = rectInForm != rect_ || shown != mapped_;
    rect_ = rectInForm;
    mapped_ = shown;
    cover_.setStageGround(mapped_ ? rect_ : QRect(), backRgb_);
    // Where each child shows, and how much of it, follows the box's place
    // and size; a hidden box shows none.
    if (changed) {
        for (Sprite& sprite : sprites_) {
            crop(sprite);
            wl_surface_commit(sprite.layer.surface);
        }
    }
    cover_.commitForm();
}

void WaylandStage::setBackColor(std::uint32_t rgb)
{
    backRgb_ = rgb;
    if (mapped_)
        cover_.setStageGround(rect_, backRgb_);
}

void WaylandStage::forget(const void* key)
{
    const auto it =
        std::find_if(sprites_.begin(), sprites_.end(), [key](const Sprite& sprite) { return sprite.key == key; });
    if (it == sprites_.end())
        return;
    destroySprite(*it);
    cover_.damageForm(it->onForm);
    sprites_.erase(it);
    cover_.commitForm();
}

bool WaylandStage::follow(const ChildState& child)
{
    Sprite* sprite = find(child.key);
    if (!sprite) {
        // A control made after the stage started goes on top, as in the toolkit.
        if (!showable(child))
            return false;
        return add(child);
    }
    bool shown = child.visible && !child.rect.isEmpty();
    const WaylandConnection::SharedPicture* const before = sprite->source;
    bool relabelled = false;
    // The picture or the caption is brought up to date only while it shows.
    if (const auto* const* looked = std::get_if<const ImageLook*>(&child.look)) {
        const Picture& picture = (*looked)->picture;
        shown = shown && !picture.isEmpty();
        if (shown && (sprite->picture != picture.identity() || sprite->pictureSize != child.rect.size())) {
            const WaylandConnection::SharedPicture* shared = pictureFor(picture, child.rect.size());
            if (!shared)
                return false;
            sprite->picture = picture.identity();
            sprite->pictureSize = child.rect.size();
            sprite->source = shared;
        }
    } else if (const auto* const* labelled = std::get_if<const LabelLook*>(&child.look); labelled && shown) {
        const LabelLook& label = **labelled;
        if (!sprite->label || !(*sprite->label == label) || sprite->labelSize != child.rect.size()) {
            WaylandConnection::SharedPicture drawn = drawLabel(label, child.rect.size());
            if (!drawn.whole)
                return false;
            // The old caption's memory is never reused: its buffer may go
            // before the compositor has let it go.
            if (sprite->labelPicture) {
                if (sprite->shownPicture == sprite->labelPicture.get())
                    sprite->shownPicture = nullptr;
                WaylandConnection::release(*sprite->labelPicture);
            }
            sprite->labelPicture = std::make_unique<WaylandConnection::SharedPicture>(drawn);
            sprite->source = sprite->labelPicture.get();
            relabelled = true;
            sprite->label = label;
            sprite->labelSize = child.rect.size();
        }
    }
    if (sprite->rect == child.rect && sprite->shown == shown && sprite->source == before && !relabelled)
        return true;
    sprite->rect = child.rect;
    sprite->shown = shown;
    crop(*sprite);
    commit(sprite->layer.surface);
    return true;
}

void WaylandStage::crop(Sprite& sprite)
{
    const QRect visible = sprite.shown && mapped_ ? sprite.rect & QRect(QPoint(0, 0), rect_.size()) : QRect();
    // Where the sprite was and is now, on the form's surface, is drawn
    // again: a compositor need not take a sub-surface's new place as
    // damage (sway did not for a layer surface's nested ones), and without
    // it a picture that moved or went away could stay where it had been.
    const QRect onForm = visible.translated(rect_.topLeft());
    if (onForm != sprite.onForm || sprite.shownPicture != sprite.source) {
        cover_.damageForm(sprite.onForm);
        cover_.damageForm(onForm);
        sprite.onForm = onForm;
    }
    if (visible.isEmpty()) {
        show(sprite, QRect());
        return;
    }
    if (onForm.topLeft() != sprite.shownAt) {
        wl_subsurface_set_position(sprite.layer.subsurface, onForm.x(), onForm.y());
        sprite.shownAt = onForm.topLeft();
    }
    show(sprite, visible.translated(-sprite.rect.topLeft()));
}

void WaylandStage::show(Sprite& sprite, const QRect& part)
{
    const WaylandConnection::SharedPicture* picture = part.isEmpty() ? nullptr : sprite.source;
    if (picture == sprite.shownPicture && (!picture || part == sprite.shownPart))
        return;
    wl_surface* surface = sprite.layer.surface;
    wl_buffer* buffer = nullptr;
    if (picture) {
        const bool whole = part == QRect(QPoint(0, 0), picture->size);
        buffer = whole ? picture->whole : WaylandConnection::partOf(*picture, part);
        if (picture != sprite.shownPicture) {
            // What lies under an opaque picture need not be drawn; the
            // region is cut to the surface's size by the compositor.
            if (picture->clear)
                wl_surface_set_opaque_region(surface, nullptr);
            else
                connection_.markOpaque(surface, picture->size);
        }
    }
    wl_surface_attach(surface, buffer, 0, 0);
    if (buffer)
        wl_surface_damage_buffer(surface, 0, 0, part.width(), part.height());
    // The part shown before goes now: its memory stays as it is, so the
    // compositor may still draw from it until the new one applies.
    if (sprite.partBuffer)
        wl_buffer_destroy(sprite.partBuffer);
    sprite.partBuffer = picture && buffer != picture->whole ? buffer : nullptr;
    sprite.shownPicture = picture;
    sprite.shownPart = picture ? part : QRect();
}

void WaylandStage::commit(wl_surface* child)
{
    // A sub-surface's state, its place among it, applies with its parent's.
    wl_surface_commit(child);
    cover_.commitForm();
}

const WaylandConnection::SharedPicture* WaylandStage::pictureFor(const Picture& picture, QSize size)
{
    for (const CachedPicture& cached : pictures_) {
        if (cached.picture.identity() == picture.identity() && cached.size == size)
            return &cached.shared;
    }
    QImage image = picture.image();
    if (image.size() != size)
        image = image.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    WaylandConnection::SharedPicture shared = connection_.sharePicture(image);
    if (!shared.whole) {
        sayRefused();
        return nullptr;
    }
    pictures_.push_back(CachedPicture{picture, size, shared});
    return &pictures_.back().shared;
}

WaylandConnection::SharedPicture WaylandStage::drawLabel(const LabelLook& look, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        CaptionPainter::paint(painter, look, size, QGuiApplication::palette());
    }
    WaylandConnection::SharedPicture drawn = connection_.sharePicture(image);
    if (!drawn.whole)
        sayRefused();
#if defined(__GLIBC__)
    // Laying out and drawing a caption leaves free heap behind; it goes back
    // to the system now instead of staying with the saver for its whole run.
    image = QImage();
    malloc_trim(0);
#endif
    return drawn;
}

} // namespace forms
