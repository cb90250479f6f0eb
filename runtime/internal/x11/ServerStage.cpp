#include "internal/x11/ServerStage.h"

#include "Form.h"
#include "Image.h"
#include "PictureBox.h"
#include "internal/widgets/ImageWidget.h"
#include "internal/widgets/LabelWidget.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace forms {
namespace {

int scaled(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

// A place is rounded the same way on either side of the origin, half a pixel
// up, so that a picture sliding in from the left moves by even steps.
int placed(int logical, double scale) { return static_cast<int>(std::floor(logical * scale + 0.5)); }

} // namespace

std::unique_ptr<ServerStage> ServerStage::start(ServerDisplay& display, PictureBox& box, const Placement& placement,
                                                std::uint32_t backRgb)
{
    std::vector<Control*> children;
    for (Control* control : box.form().controls()) {
        if (control->container() != &box)
            continue;
        if (!showable(*control))
            return nullptr;
        children.push_back(control);
    }
    const std::optional<ServerDisplay::Format> format = display.formatOf(placement.parent);
    if (!format)
        return nullptr;
    std::unique_ptr<ServerStage> stage(new ServerStage(display, placement, *format));
    stage->window_ =
        display.createWindow(placement.parent, QRect(0, 0, 1, 1), *format, ServerDisplay::pixelOf(backRgb));
    // The children in the order they were made, each above the one before,
    // as the toolkit stacks them.
    for (Control* child : children)
        stage->add(*child);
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
    display_.destroyWindow(window_);
    for (const CachedPicture& cached : pictures_)
        display_.freePixmap(cached.pixmap);
    display_.flush();
}

bool ServerStage::showable(const Control& child)
{
    return dynamic_cast<const Image*>(&child) || dynamic_cast<const Label*>(&child);
}

void ServerStage::add(Control& child)
{
    const bool image = dynamic_cast<Image*>(&child) != nullptr;
    Sprite sprite;
    sprite.control = &child;
    sprite.window = display_.createWindow(window_, QRect(0, 0, 1, 1), format_, ServerDisplay::pixelOf(0));
    sprites_.push_back(std::move(sprite));
    if (image)
        static_cast<ImageWidget*>(child.nativeWidget())->setShownOnServer(true);
    else
        static_cast<LabelWidget*>(child.nativeWidget())->setShownOnServer(true);
    follow(child);
}

ServerStage::Sprite* ServerStage::find(const Control& child)
{
    for (Sprite& sprite : sprites_) {
        if (sprite.control == &child)
            return &sprite;
    }
    return nullptr;
}

QRect ServerStage::toDevice(const QRect& logical) const
{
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
    if (rect != rect_) {
        rect_ = rect;
        display_.moveResize(window_, rect);
    }
    if (shown != mapped_) {
        mapped_ = shown;
        display_.setMapped(window_, shown);
    }
    display_.flushSoon();
}

void ServerStage::setBackColor(std::uint32_t rgb)
{
    display_.setBackgroundPixel(window_, ServerDisplay::pixelOf(rgb));
    display_.repaint(window_);
    display_.flushSoon();
}

void ServerStage::forget(const Control& child)
{
    const auto it = std::find_if(sprites_.begin(), sprites_.end(),
                                 [&child](const Sprite& sprite) { return sprite.control == &child; });
    if (it == sprites_.end())
        return;
    display_.destroyWindow(it->window);
    display_.flushSoon();
    sprites_.erase(it);
}

bool ServerStage::follow(Control& child)
{
    Sprite* sprite = find(child);
    if (!sprite) {
        // A control made after the stage started goes on top, as in the toolkit.
        if (!showable(child))
            return false;
        add(child);
        return true;
    }
    const QWidget* widget = child.nativeWidget();
    const QRect rect = toDevice(widget->geometry());
    bool shown = child.Visible() && !rect.isEmpty();
    bool newBackground = false;
    // The picture or the caption is brought up to date only while it shows.
    if (auto* image = dynamic_cast<Image*>(&child)) {
        const Picture& picture = image->picture();
        shown = shown && !picture.isEmpty();
        if (shown && (sprite->picture != picture.identity() || sprite->pictureSize != rect.size())) {
            display_.setBackgroundPixmap(sprite->window, pixmapFor(picture, rect.size()));
            sprite->picture = picture.identity();
            sprite->pictureSize = rect.size();
            newBackground = true;
        }
    } else if (shown) {
        const auto& label = static_cast<const Label&>(child);
        LabelLook look{label.Caption(),  label.ForeColor(), label.BackColor(), label.alignment(),
                       label.AutoSize(), widget->font(),    rect.size()};
        if (!sprite->look || !(*sprite->look == look)) {
            const std::uint32_t pixmap = drawLabel(label, rect.size());
            display_.setBackgroundPixmap(sprite->window, pixmap);
            // The window holds on to its background; the name can go now.
            display_.freePixmap(pixmap);
            sprite->look = std::make_unique<LabelLook>(std::move(look));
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

std::uint32_t ServerStage::pixmapFor(const Picture& picture, QSize size)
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
    const std::uint32_t pixmap = display_.upload(image, window_, format_);
    pictures_.push_back(CachedPicture{picture, size, pixmap});
    return pixmap;
}

std::uint32_t ServerStage::drawLabel(const Label& label, QSize size)
{
    // Drawn as the toolkit draws it at the form's pixel ratio.
    const QWidget* widget = label.nativeWidget();
    const double ratio = placement_.drawingRatio;
    const QSize logical = widget->size();
    QImage image(QSize(scaled(logical.width(), ratio), scaled(logical.height(), ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        LabelWidget::paintLabel(painter, label, logical, widget->font(), widget->palette());
    }
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::uint32_t pixmap = display_.upload(image, window_, format_);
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
