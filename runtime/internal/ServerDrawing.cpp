#include "internal/ServerDrawing.h"

#include "internal/ColorConversion.h"
#include "internal/HostView.h"
#include "internal/HostWindow.h"
#include "internal/serverwindows/ServerStage.h"
#include "internal/wayland/WaylandCover.h"
#include "internal/wayland/WaylandStage.h"
#include "internal/widgets/ContainerWidget.h"
#include "internal/widgets/FormWindow.h"
#include "internal/x11/XConnections.h"

namespace forms {
namespace {

// Drops the alpha byte that QColor::rgb() sets: 0xFF102030 becomes 0x102030.
constexpr std::uint32_t RgbMask = 0xFFFFFF;

// The drawing of the X server, where it draws at all.
ServerDisplay* serverDisplayOf(XConnections* connections)
{
    return connections ? connections->serverDrawing() : nullptr;
}

} // namespace

ServerDrawing::ServerDrawing(ContainerWidget& box, std::function<std::vector<ChildState>()> children)
    : links_(DisplayLinks::forForms())
    , box_(box)
    , children_(std::move(children))
{
    box_.onShown = [this] { start(); };
    box_.onPlaced = [this] { place(); };
}

// The stage's windows go before the window they live in.
ServerDrawing::~ServerDrawing()
{
    // Both callbacks capture this object, so the box must not keep them after it.
    box_.onShown = nullptr;
    box_.onPlaced = nullptr;
}

StageSurface* ServerDrawing::shown() const
{
    if (waylandStage_)
        return waylandStage_.get();
    return stage_.get();
}

void ServerDrawing::followChild(const ChildState& child)
{
    if (StageSurface* stage = shown(); stage && !stage->follow(child))
        stop();
}

void ServerDrawing::forgetChild(const void* key)
{
    if (StageSurface* stage = shown())
        stage->forget(key);
}

void ServerDrawing::showLook(const BoxLook& look)
{
    const bool recolour = look.backColor != look_.backColor;
    look_ = look;
    StageSurface* stage = shown();
    if (stage && look_.bordered)
        stop();
    else if (stage && recolour)
        stage->setBackColor(toQColor(look_.backColor).rgb());
}

bool ServerDrawing::startOnWayland()
{
    WaylandCover* cover = WaylandCover::current();
    if (!cover || cover->form() != box_.window())
        return false;
    if (look_.bordered || toolkitOnly_)
        return true;
    if (!waylandStage_) {
        waylandStage_ = WaylandStage::start(*cover, children_(), toQColor(look_.backColor).rgb());
        if (!waylandStage_) {
            stop();
            return true;
        }
        box_.setChildrenOnServer(true);
    }
    place();
    followFormBackground();
    return true;
}

void ServerDrawing::start()
{
    if (startOnWayland())
        return;
    ServerDisplay* display = serverDisplayOf(links_.x11);
    // A frame is the toolkit's to draw.
    if (!display || look_.bordered || toolkitOnly_)
        return;
    QWidget* top = box_.window();
    HostWindow* host = links_.host;
    // A host that resizes its window may move the form into a view, or the
    // view's picture of the form to another place and scale.
    if (host && !followingHost_) {
        followingHost_ = true;
        QObject::connect(host, &HostWindow::fitChanged, &box_, [this] { start(); });
    }
    ServerStage::Placement placement;
    if (HostView* view = host ? host->viewOf(top) : nullptr) {
        // A form drawn through a host's view: the stage lives in the window
        // where the view shows the form, whose corner is the form's.
        if (top->width() <= 0 || top->height() <= 0)
            return;
        const double ratio = view->devicePixelRatio();
        placement.parent = view->formWindow();
        placement.scaleX = placement.scaleY = view->formScale() * ratio;
        placement.drawingRatio = ratio;
        placement.smooth = view->formScale() < 1;
    } else {
        placement.parent = static_cast<std::uint32_t>(top->winId());
        placement.scaleX = placement.scaleY = placement.drawingRatio = top->devicePixelRatioF();
    }
    if (stage_ && stage_->placement() == placement) {
        place();
        return;
    }
    stage_.reset();
    stage_ = ServerStage::start(*links_.x11, *display, children_(), placement, toQColor(look_.backColor).rgb());
    if (!stage_) {
        stop();
        return;
    }
    // Another client may destroy the stage's window under it; the toolkit
    // then draws the box at once, in the form's window, which is still there.
    stage_->onWindowLost = [this] {
        // A form the toolkit gave a new window took the stage's with the old
        // one: the next show starts a stage in the new window.
        if (!links_.host && box_.window()->internalWinId() != stage_->placement().parent) {
            stage_.reset();
            return;
        }
        stop();
    };
    box_.setChildrenOnServer(true);
    place();
    followFormBackground();
}

void ServerDrawing::followFormBackground()
{
    // A form whose every child is a box that the server shows needs nothing
    // of the toolkit's drawing.
    auto* form = qobject_cast<FormWindow*>(box_.window());
    if (!form)
        return;
    bool allOnServer = true;
    for (const QObject* child : form->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        const auto* box = qobject_cast<const ContainerWidget*>(widget);
        allOnServer = allOnServer && box && box->childrenOnServer();
    }
    form->setShownOnServer(allOnServer);
    if (allOnServer) {
        form->onServerBackgroundChanged = [form, links = links_] { fillForm(*form, links); };
        fillForm(*form, links_);
    }
}

void ServerDrawing::fillForm(FormWindow& form, const DisplayLinks& links)
{
    const std::uint32_t rgb = form.palette().color(QPalette::Window).rgb() & RgbMask;
    if (WaylandCover* cover = WaylandCover::current(); cover && cover->form() == &form) {
        cover->fillForm(rgb);
        return;
    }
    if (links.host) {
        if (HostView* view = links.host->viewOf(&form)) {
            view->setFormOnServer(true, rgb);
            return;
        }
    }
    ServerDisplay* display = serverDisplayOf(links.x11);
    if (!display)
        return;
    const auto window = static_cast<std::uint32_t>(form.winId());
    const std::optional<ServerDisplay::Format> format = display->formatOf(window);
    if (!format)
        return;
    display->setBackgroundPixel(window, ServerDisplay::pixelOf(*format, rgb));
    display->repaint(window);
    display->flushSoon();
}

void ServerDrawing::fillBlack(QWidget& window, XConnections* connections)
{
    ServerDisplay* display = serverDisplayOf(connections);
    const auto id = static_cast<std::uint32_t>(window.winId());
    const std::optional<ServerDisplay::Format> format = display ? display->formatOf(id) : std::nullopt;
    if (!format)
        return;
    window.setUpdatesEnabled(false);
    display->setBackgroundPixel(id, ServerDisplay::pixelOf(*format, 0));
    display->flushSoon();
}

void ServerDrawing::stop()
{
    stage_.reset();
    waylandStage_.reset();
    toolkitOnly_ = true;
    if (auto* form = qobject_cast<FormWindow*>(box_.window())) {
        form->setShownOnServer(false);
        form->onServerBackgroundChanged = nullptr;
    }
    if (links_.host) {
        if (HostView* view = links_.host->viewOf(box_.window()))
            view->setFormOnServer(false);
    }
    // The toolkit draws the children again.
    box_.setChildrenOnServer(false);
}

void ServerDrawing::place()
{
    if (StageSurface* stage = shown())
        stage->place(QRect(box_.mapTo(box_.window(), QPoint(0, 0)), box_.size()), box_.isVisible());
}

} // namespace forms
