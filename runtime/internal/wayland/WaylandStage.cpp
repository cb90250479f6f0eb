#include "internal/wayland/WaylandStage.h"

#include "internal/CaptionPainter.h"
#include "internal/wayland/WaylandCover.h"

#include "viewporter-client-protocol.h"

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
    stage->clear_ = cover.connection().makeClear();
    if (!stage->clear_)
        return nullptr;
    stage->box_ = stage->makeLayer(cover.formSurface());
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
    for (Sprite& sprite : sprites_) {
        destroyLayer(sprite.layer);
        if (sprite.labelBuffer)
            wl_buffer_destroy(sprite.labelBuffer);
    }
    destroyLayer(box_);
    if (WaylandCover::current() == &cover_) {
        cover_.forgetFollower(this);
        cover_.setStageGround(QRect(), backRgb_);
        cover_.commitForm();
    }
    connection_.flushSoon();
    for (const CachedPicture& cached : pictures_)
        wl_buffer_destroy(cached.buffer);
    if (clear_)
        wl_buffer_destroy(clear_);
}

WaylandStage::Layer WaylandStage::makeLayer(wl_surface* parent)
{
    WaylandConnection& connection = connection_;
    Layer layer;
    layer.surface = wl_compositor_create_surface(connection.compositor());
    layer.subsurface = wl_subcompositor_get_subsurface(connection.subcompositor(), layer.surface, parent);
    layer.viewport = wp_viewporter_get_viewport(connection.viewporter(), layer.surface);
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
    // again once its old role object is gone. The children stay the box's.
    wl_subsurface_destroy(box_.subsurface);
    box_.subsurface = wl_subcompositor_get_subsurface(connection_.subcompositor(), box_.surface, formSurface);
    wl_subsurface_set_position(box_.subsurface, rect_.x(), rect_.y());
    for (const Sprite& sprite : sprites_)
        cover_.damageForm(sprite.onForm);
    wl_surface_commit(box_.surface);
    cover_.commitForm();
}

void WaylandStage::destroyLayer(Layer& layer)
{
    if (layer.viewport)
        wp_viewport_destroy(layer.viewport);
    if (layer.subsurface)
        wl_subsurface_destroy(layer.subsurface);
    if (layer.surface)
        wl_surface_destroy(layer.surface);
    layer = Layer{};
}

bool WaylandStage::showable(const ChildState& child) { return !std::holds_alternative<std::monostate>(child.look); }

bool WaylandStage::add(const ChildState& child)
{
    Sprite sprite;
    sprite.key = child.key;
    // Made last, the surface lies above every one made before it.
    sprite.layer = makeLayer(box_.surface);
    sprites_.push_back(sprite);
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
    const bool resized = rectInForm.size() != rect_.size();
    if (rectInForm.topLeft() != rect_.topLeft())
        wl_subsurface_set_position(box_.subsurface, rectInForm.x(), rectInForm.y());
    rect_ = rectInForm;
    if (shown != mapped_) {
        mapped_ = shown;
        // Unmapped, the box takes its pictures off the screen with it.
        wl_surface_attach(box_.surface, shown ? clear_ : nullptr, 0, 0);
    }
    cover_.setStageGround(mapped_ ? rect_ : QRect(), backRgb_);
    // What a child shows of itself depends on the box's size.
    if (resized) {
        for (Sprite& sprite : sprites_) {
            crop(sprite);
            wl_surface_commit(sprite.layer.surface);
        }
    }
    wl_surface_commit(box_.surface);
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
    destroyLayer(it->layer);
    if (it->labelBuffer)
        wl_buffer_destroy(it->labelBuffer);
    cover_.damageForm(it->onForm);
    sprites_.erase(it);
    wl_surface_commit(box_.surface);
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
    wl_buffer* const before = sprite->buffer;
    // The picture or the caption is brought up to date only while it shows.
    if (const auto* const* looked = std::get_if<const ImageLook*>(&child.look)) {
        const Picture& picture = (*looked)->picture;
        shown = shown && !picture.isEmpty();
        if (shown && (sprite->picture != picture.identity() || sprite->pictureSize != child.rect.size())) {
            wl_buffer* buffer = bufferFor(picture, child.rect.size());
            if (!buffer)
                return false;
            sprite->picture = picture.identity();
            sprite->pictureSize = child.rect.size();
            sprite->buffer = buffer;
        }
    } else if (const auto* const* labelled = std::get_if<const LabelLook*>(&child.look); labelled && shown) {
        const LabelLook& label = **labelled;
        if (!sprite->label || !(*sprite->label == label) || sprite->labelSize != child.rect.size()) {
            wl_buffer* buffer = drawLabel(label, child.rect.size());
            if (!buffer)
                return false;
            // The old caption's memory is never reused: its buffer may go
            // before the compositor has let it go.
            if (sprite->labelBuffer)
                wl_buffer_destroy(sprite->labelBuffer);
            if (sprite->attached == sprite->labelBuffer)
                sprite->attached = nullptr;
            sprite->labelBuffer = buffer;
            sprite->buffer = buffer;
            sprite->label = label;
            sprite->labelSize = child.rect.size();
        }
    }
    if (sprite->rect == child.rect && sprite->shown == shown && sprite->buffer == before)
        return true;
    sprite->rect = child.rect;
    sprite->shown = shown;
    crop(*sprite);
    commit(sprite->layer.surface);
    return true;
}

void WaylandStage::crop(Sprite& sprite)
{
    const QRect visible = sprite.shown ? sprite.rect & QRect(QPoint(0, 0), rect_.size()) : QRect();
    // Where the sprite was and is now, on the form's surface, is drawn
    // again. sway takes the damage of a layer surface's own sub-surfaces
    // but not of theirs: without it, a picture that moved or went away
    // would stay on the screen where it had been.
    const QRect onForm = visible.translated(rect_.topLeft());
    if (onForm != sprite.onForm || sprite.attached != sprite.buffer) {
        cover_.damageForm(sprite.onForm);
        cover_.damageForm(onForm);
        sprite.onForm = onForm;
    }
    Layer& layer = sprite.layer;
    if (visible.isEmpty()) {
        if (sprite.attached) {
            wl_surface_attach(layer.surface, nullptr, 0, 0);
            sprite.attached = nullptr;
        }
        sprite.shownPart = QRect();
        return;
    }
    wl_subsurface_set_position(layer.subsurface, visible.x(), visible.y());
    const QRect part = visible.translated(-sprite.rect.topLeft());
    if (part != sprite.shownPart) {
        wp_viewport_set_source(layer.viewport, wl_fixed_from_int(part.x()), wl_fixed_from_int(part.y()),
                               wl_fixed_from_int(part.width()), wl_fixed_from_int(part.height()));
        wp_viewport_set_destination(layer.viewport, part.width(), part.height());
        sprite.shownPart = part;
    }
    if (sprite.attached != sprite.buffer) {
        wl_surface_attach(layer.surface, sprite.buffer, 0, 0);
        wl_surface_damage_buffer(layer.surface, 0, 0, sprite.rect.width(), sprite.rect.height());
        sprite.attached = sprite.buffer;
    }
}

void WaylandStage::commit(wl_surface* child)
{
    // A sub-surface's state, its place among it, applies with its parent's.
    wl_surface_commit(child);
    wl_surface_commit(box_.surface);
    cover_.commitForm();
}

wl_buffer* WaylandStage::bufferFor(const Picture& picture, QSize size)
{
    for (const CachedPicture& cached : pictures_) {
        if (cached.picture.identity() == picture.identity() && cached.size == size)
            return cached.buffer;
    }
    QImage image = picture.image();
    if (image.size() != size)
        image = image.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    wl_buffer* buffer = connection_.makeBuffer(image);
    if (buffer)
        pictures_.push_back(CachedPicture{picture, size, buffer});
    else
        sayRefused();
    return buffer;
}

wl_buffer* WaylandStage::drawLabel(const LabelLook& look, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        CaptionPainter::paint(painter, look, size, QGuiApplication::palette());
    }
    wl_buffer* buffer = connection_.makeBuffer(image);
    if (!buffer)
        sayRefused();
#if defined(__GLIBC__)
    // Laying out and drawing a caption leaves free heap behind; it goes back
    // to the system now instead of staying with the saver for its whole run.
    image = QImage();
    malloc_trim(0);
#endif
    return buffer;
}

} // namespace forms
