#pragma once

#include "internal/RunTimeOnly.h"

#include "Screen.h"
#include "internal/HostSelection.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace forms {

class HostView;
class DisplayWatch;
class HostWindowWatch;
class XConnections;

// A window that another program (a screen saver host) owns and asks us to
// draw into. The maximized borderless form is shown inside it instead of over
// the whole screen, and the Screen object measures it. The form itself is
// laid out off the screen, and a view shows it in windows of the run time's
// own inside the host: the toolkit makes no window there. A host smaller
// than a VGA screen gets the form laid out for a VGA screen and drawn scaled
// down to fit, so a preview shows the whole picture. A host may resize its
// window at any time; the form keeps the layout it was loaded with, and its
// middle VGA screen is fitted to the window again, in the window's middle,
// at one scale for both axes and never enlarged. The host owns the input:
// our windows let it through. When the host window is destroyed the program
// ends with status 0, the same as when the host sends SIGTERM.
class HostWindow : public QObject {
    Q_OBJECT
public:
    // The smallest screen the forms are laid out for.
    static constexpr int MinimumScreenWidth = 640;
    static constexpr int MinimumScreenHeight = 480;

    // Finds the window that the selection names on the display, over the
    // program's own connection, and starts watching it; a display that goes
    // with the window is the display watch's to report, where there is one.
    // Returns null with a one-line reason when there is no such window.
    static std::unique_ptr<HostWindow> open(const HostSelection& selection, XConnections& connections,
                                            const DisplayWatch* display, std::string& error);
    ~HostWindow() override;

    // The screen the forms see, in logical pixels.
    Screen::Metrics screenMetrics() const;
    bool scaled() const { return scale_ < 1.0; }
    // How much a form is drawn scaled down in a host of this size (logical
    // pixels): its middle VGA screen, where a form laid out for any screen
    // keeps what it shows, fits the host whole.
    static double fitScale(QSize logicalHost);

    // Shows a form's window inside the host, covering it.
    void embed(QWidget* formWindow);
    bool embeds(const QWidget* window) const;
    // The view that shows a form in the host, or null.
    HostView* viewOf(const QWidget* formWindow) const;

signals:
    // The form is shown in another place or at another scale: the host was
    // resized.
    void fitChanged();

private:
    HostWindow(XConnections& connections, std::unique_ptr<HostWindowWatch> watch, const DisplayWatch* display);

    void followHostSize(QSize physical);
    // Fits the form's view to the host as it is now.
    void fitView();
    QSize logicalHostSize() const;

    XConnections& connections_;
    std::unique_ptr<HostWindowWatch> watch_;
    const DisplayWatch* display_ = nullptr;
    QSize physical_;
    QSize screen_;
    double scale_ = 1.0;
    QPointer<QWidget> form_;
    std::unique_ptr<HostView> view_;
    bool gone_ = false;
};

} // namespace forms
