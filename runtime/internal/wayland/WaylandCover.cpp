#include "internal/wayland/WaylandCover.h"

#include "internal/wayland/LayerShell.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <wayland-client.h>

#include <algorithm>

namespace forms {
namespace {

// The id a desktop matches with the program's desktop entry (for its name
// and icon), chosen as Qt's own Wayland client chooses it: the desktop file
// name set on QGuiApplication, else the executable's base name (QFileInfo),
// so that both ways of drawing the show name it alike.
std::string applicationId()
{
    QString name = QGuiApplication::desktopFileName();
    if (name.endsWith(QStringLiteral(".desktop")))
        name.chop(static_cast<int>(sizeof ".desktop" - 1));
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    return name.toStdString();
}

WaylandCover* currentCover = nullptr;

constexpr const char* LayerNamespace = "screensaver";
constexpr std::uint32_t AllEdges = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
    | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
// Covers the zones that panels keep for themselves too.
constexpr std::int32_t OverEveryZone = -1;
// The compositor answers a new surface with its size within a few trips.
constexpr int ConfigureTrips = 4;
constexpr std::uint32_t BlackRgb = 0;

} // namespace

struct WaylandCover::Sheet {
    WaylandCover* cover = nullptr;
    wl_output* output = nullptr;
    bool form = false;
    wl_surface* surface = nullptr;
    wp_viewport* viewport = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    QSize size;
    // The size the toplevel's last configure asked for, applied at its
    // surface's configure.
    QSize asked;
    bool configured = false;
    wl_buffer* ground = nullptr;
    wl_buffer* picture = nullptr;

    ~Sheet()
    {
        if (ground)
            wl_buffer_destroy(ground);
        if (picture)
            wl_buffer_destroy(picture);
        if (viewport)
            wp_viewport_destroy(viewport);
        if (layer)
            zwlr_layer_surface_v1_destroy(layer);
        if (toplevel)
            xdg_toplevel_destroy(toplevel);
        if (shellSurface)
            xdg_surface_destroy(shellSurface);
        if (surface)
            wl_surface_destroy(surface);
    }
};

struct CoverListeners {
    using Sheet = WaylandCover::Sheet;

    static void layerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                               std::uint32_t height)
    {
        auto* sheet = static_cast<Sheet*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        sheet->cover->configured(*sheet, width, height);
    }
    static void layerClosed(void* data, zwlr_layer_surface_v1*)
    {
        auto* sheet = static_cast<Sheet*>(data);
        sheet->cover->closed(*sheet);
    }

    static void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
    {
        auto* sheet = static_cast<Sheet*>(data);
        xdg_surface_ack_configure(surface, serial);
        sheet->cover->configured(*sheet, static_cast<std::uint32_t>(sheet->asked.width()),
                                 static_cast<std::uint32_t>(sheet->asked.height()));
    }
    static void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
    {
        static_cast<Sheet*>(data)->asked = QSize(width, height);
    }
    static void toplevelClose(void* data, xdg_toplevel*)
    {
        auto* sheet = static_cast<Sheet*>(data);
        if (sheet->cover->onCloseRequested)
            sheet->cover->onCloseRequested();
    }

    static const zwlr_layer_surface_v1_listener layer;
    static const xdg_surface_listener shellSurface;
    static const xdg_toplevel_listener toplevel;
};

const zwlr_layer_surface_v1_listener CoverListeners::layer = {layerConfigure, layerClosed};
const xdg_surface_listener CoverListeners::shellSurface = {surfaceConfigure};
const xdg_toplevel_listener CoverListeners::toplevel = [] {
    xdg_toplevel_listener l{};
    l.configure = toplevelConfigure;
    l.close = toplevelClose;
    return l;
}();

WaylandCover::WaylandCover(WaylandConnection& connection)
    : connection_(connection)
{
}

std::unique_ptr<WaylandCover> WaylandCover::open(WaylandConnection& connection, const std::string& title)
{
    std::unique_ptr<WaylandCover> cover(new WaylandCover(connection));
    cover->layered_ = connection.layerShell() != nullptr;
    cover->title_ = title;
    const std::vector<WaylandConnection::Output>& outputs = connection.outputs();
    for (std::size_t i = 0; i < outputs.size(); ++i)
        cover->addSheet(outputs[i].output, i == 0, title);
    const auto allConfigured = [&cover] {
        return std::all_of(cover->sheets_.begin(), cover->sheets_.end(),
                           [](const auto& sheet) { return sheet->configured; });
    };
    for (int trip = 0; trip < ConfigureTrips && !allConfigured(); ++trip) {
        if (!connection.roundTrip())
            return nullptr;
    }
    if (cover->sheets_.empty() || !cover->sheets_.front()->configured || cover->size().isEmpty())
        return nullptr;
    WaylandCover* const self = cover.get();
    self->formSize_ = self->size();
    connection.onOutputAdded = [self](wl_output* output) { self->outputAdded(output); };
    connection.onOutputRemoved = [self](wl_output* output) {
        for (const auto& sheet : self->sheets_) {
            if (sheet->output == output) {
                self->drop(*sheet);
                return;
            }
        }
    };
    connection.onPointer = [self](const WaylandConnection::PointerReport& report) {
        if (report.entered && self->positionKnown_)
            return;
        for (const auto& sheet : self->sheets_) {
            if (sheet->surface == report.surface && self->onPointer) {
                self->positionKnown_ = true;
                self->onPointer(report.position, sheet->form);
            }
        }
    };
    connection.onKey = [self](const WaylandConnection::KeyReport& key) {
        if (self->onKey)
            self->onKey(key);
    };
    connection.onKeyboardLost = [self](wl_surface* surface) { self->keyboardLost(surface); };
    currentCover = self;
    return cover;
}

WaylandCover::~WaylandCover()
{
    if (currentCover == this) {
        currentCover = nullptr;
        connection_.onPointer = nullptr;
        connection_.onKey = nullptr;
        connection_.onKeyboardLost = nullptr;
        connection_.onOutputAdded = nullptr;
        connection_.onOutputRemoved = nullptr;
    }
    sheets_.clear();
    connection_.flushSoon();
}

WaylandCover* WaylandCover::current() { return currentCover; }

void WaylandCover::addSheet(wl_output* output, bool form, const std::string& title)
{
    auto sheet = std::make_unique<Sheet>();
    sheet->cover = this;
    sheet->output = output;
    sheet->form = form;
    sheet->surface = wl_compositor_create_surface(connection_.compositor());
    sheet->viewport = wp_viewporter_get_viewport(connection_.viewporter(), sheet->surface);
    if (layered_) {
        sheet->layer = zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), sheet->surface, output,
                                                             ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, LayerNamespace);
        zwlr_layer_surface_v1_add_listener(sheet->layer, &CoverListeners::layer, sheet.get());
        zwlr_layer_surface_v1_set_anchor(sheet->layer, AllEdges);
        zwlr_layer_surface_v1_set_size(sheet->layer, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(sheet->layer, OverEveryZone);
        // The keys go to the show alone, whatever window is opened after it.
        zwlr_layer_surface_v1_set_keyboard_interactivity(sheet->layer,
                                                         form ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                                              : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    } else {
        sheet->shellSurface = xdg_wm_base_get_xdg_surface(connection_.wmBase(), sheet->surface);
        xdg_surface_add_listener(sheet->shellSurface, &CoverListeners::shellSurface, sheet.get());
        sheet->toplevel = xdg_surface_get_toplevel(sheet->shellSurface);
        xdg_toplevel_add_listener(sheet->toplevel, &CoverListeners::toplevel, sheet.get());
        xdg_toplevel_set_title(sheet->toplevel, title.c_str());
        xdg_toplevel_set_app_id(sheet->toplevel, applicationId().c_str());
        xdg_toplevel_set_fullscreen(sheet->toplevel, output);
    }
    // The first commit, without a buffer, asks the compositor for a size.
    wl_surface_commit(sheet->surface);
    sheets_.push_back(std::move(sheet));
}

void WaylandCover::configured(Sheet& sheet, std::uint32_t width, std::uint32_t height)
{
    QSize size(static_cast<int>(width), static_cast<int>(height));
    // A size left to the client is the output's.
    if (size.isEmpty()) {
        for (const WaylandConnection::Output& output : connection_.outputs()) {
            if (output.output == sheet.output)
                size = output.logicalSize();
        }
    }
    const bool resized = sheet.configured && size != sheet.size;
    sheet.size = size;
    const bool first = !sheet.configured;
    sheet.configured = true;
    if (first || resized) {
        wp_viewport_set_destination(sheet.viewport, size.width(), size.height());
        connection_.markOpaque(sheet.surface, size);
        paintGround(sheet);
        connection_.hidePointerAgain();
    }
    connection_.flushSoon();
    // A form that moved to another output takes its size at that output's
    // first configure, or at once where it had one.
    if (sheet.form && size != formSize_) {
        formSize_ = size;
        if (onResized)
            onResized(size);
    }
}

void WaylandCover::paintGround(Sheet& sheet)
{
    wl_buffer* ground = sheet.form ? connection_.makeColour(formRgb_, sheet.size, stageRect_, stageRgb_)
                                   : connection_.makeColour(BlackRgb, sheet.size);
    if (!ground)
        return;
    show(sheet, ground, sheet.size);
    // Nothing reuses the old buffers' memory: they may go before the
    // compositor has let them go.
    if (sheet.ground)
        wl_buffer_destroy(sheet.ground);
    sheet.ground = ground;
    if (sheet.picture) {
        wl_buffer_destroy(sheet.picture);
        sheet.picture = nullptr;
    }
}

void WaylandCover::show(Sheet& sheet, wl_buffer* buffer, QSize bufferSize)
{
    wl_surface_attach(sheet.surface, buffer, 0, 0);
    wl_surface_damage_buffer(sheet.surface, 0, 0, bufferSize.width(), bufferSize.height());
    wl_surface_commit(sheet.surface);
}

void WaylandCover::keyboardLost(wl_surface* surface)
{
    if (!layered_ || sheets_.empty() || surface != sheets_.front()->surface || regaining_)
        return;
    // KWin hands the keyboard to a window opened after the show although
    // the show asked for it exclusively. Asked again, with a commit between
    // giving it up and taking it, the compositor gives it back at once: the
    // next key ends the show instead of reaching that window. Giving it up
    // takes the keyboard away once more, and that loss is the show's own:
    // until the compositor has answered both requests, another loss is not
    // answered, or the two would chase each other for ever (sway takes the
    // keyboard to an output plugged in, then gives it back, at every turn).
    regaining_ = true;
    Sheet& sheet = *sheets_.front();
    zwlr_layer_surface_v1_set_keyboard_interactivity(sheet.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    wl_surface_commit(sheet.surface);
    zwlr_layer_surface_v1_set_keyboard_interactivity(sheet.layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    wl_surface_commit(sheet.surface);
    connection_.whenAnswered([alive = std::weak_ptr<bool>(alive_), this] {
        if (!alive.expired())
            regaining_ = false;
    });
}

void WaylandCover::closed(Sheet& sheet)
{
    // The compositor took the surface away: its output went, and the output's
    // own removal may follow or may already have come.
    drop(sheet);
}

void WaylandCover::outputAdded(wl_output* output)
{
    const bool known =
        std::any_of(sheets_.begin(), sheets_.end(), [output](const auto& sheet) { return sheet->output == output; });
    if (known)
        return;
    // A lone new output after every other went shows the form; one beside
    // the form's stays black.
    addSheet(output, sheets_.empty(), title_);
    connection_.flushSoon();
    connection_.hidePointerAgain();
}

void WaylandCover::drop(Sheet& sheet)
{
    const auto it =
        std::find_if(sheets_.begin(), sheets_.end(), [&sheet](const auto& held) { return held.get() == &sheet; });
    if (it == sheets_.end())
        return;
    std::unique_ptr<Sheet> going = std::move(*it);
    sheets_.erase(it);
    connection_.flushSoon();
    connection_.hidePointerAgain();
    if (!going->form)
        return;
    if (sheets_.empty()) {
        // Nothing is left to show the form on: the cover ends as a request
        // to close does.
        if (onCloseRequested)
            onCloseRequested();
        return;
    }
    Sheet& next = *sheets_.front();
    next.form = true;
    if (layered_) {
        zwlr_layer_surface_v1_set_keyboard_interactivity(next.layer,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    }
    if (next.configured)
        paintGround(next);
    else
        wl_surface_commit(next.surface);
    for (const auto& [key, moved] : followers_)
        moved(next.surface);
    // The old surface goes only now, its sub-surfaces already elsewhere.
    going.reset();
    connection_.flushSoon();
    if (next.configured && next.size != formSize_) {
        formSize_ = next.size;
        if (onResized)
            onResized(next.size);
    }
}

void WaylandCover::addFollower(const void* key, std::function<void(wl_surface*)> moved)
{
    followers_.emplace_back(key, std::move(moved));
}

void WaylandCover::forgetFollower(const void* key)
{
    followers_.erase(std::remove_if(followers_.begin(), followers_.end(),
                                    [key](const auto& follower) { return follower.first == key; }),
                     followers_.end());
}

wl_surface* WaylandCover::formSurface() const { return sheets_.empty() ? nullptr : sheets_.front()->surface; }

QSize WaylandCover::size() const { return sheets_.empty() ? QSize() : sheets_.front()->size; }

void WaylandCover::fillForm(std::uint32_t rgb)
{
    formRgb_ = rgb;
    if (sheets_.empty() || !sheets_.front()->configured)
        return;
    paintGround(*sheets_.front());
    connection_.flushSoon();
}

void WaylandCover::damageForm(const QRect& rect)
{
    if (!sheets_.empty() && !rect.isEmpty())
        wl_surface_damage(sheets_.front()->surface, rect.x(), rect.y(), rect.width(), rect.height());
}

void WaylandCover::setStageGround(const QRect& rect, std::uint32_t rgb)
{
    if (rect == stageRect_ && (rect.isEmpty() || rgb == stageRgb_))
        return;
    stageRect_ = rect;
    stageRgb_ = rgb;
    if (sheets_.empty() || !sheets_.front()->configured)
        return;
    paintGround(*sheets_.front());
    connection_.flushSoon();
}

void WaylandCover::showPicture(const QImage& picture)
{
    wl_buffer* buffer = connection_.makeBuffer(picture);
    if (!buffer || sheets_.empty())
        return;
    Sheet& sheet = *sheets_.front();
    show(sheet, buffer, picture.size());
    if (sheet.picture)
        wl_buffer_destroy(sheet.picture);
    sheet.picture = buffer;
    connection_.flushSoon();
}

void WaylandCover::commitForm()
{
    if (!sheets_.empty())
        wl_surface_commit(sheets_.front()->surface);
    connection_.flushSoon();
}

} // namespace forms
