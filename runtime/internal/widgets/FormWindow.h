#pragma once

#include "internal/RunTimeOnly.h"

#include "FormLook.h"
#include "KeyStroke.h"
#include "internal/surfaces/DrawnByServer.h"
#include "internal/widgets/PointerEvents.h"

#include <QWidget>

#include <functional>

namespace forms {

class XConnections;

// The top-level window of a form: paints its background colour, and sends
// pointer movement over its own surface and the window system's close
// requests out to whoever made it.
class FormWindow : public QWidget, public DrawnByServer {
    Q_OBJECT
public:
    // Its title is written over `connections` as well, which outlive it.
    explicit FormWindow(const XConnections* connections);

    // Applies what differs from the look shown before: the title, the back
    // colour, the icon. The frame and the window's state are the form's to
    // set, through the window flags and its geometry.
    void showLook(const FormLook& look);

    // While the X server shows everything on the form, it also fills the
    // window with the form's back colour, and the toolkit keeps no picture
    // of the window at all.
    void setShownOnServer(bool onServer) override;
    bool shownOnServer() const { return shownOnServer_; }

    PointerMoved onPointerMove;
    // Keys that no control of the form took: none has the focus, or the one
    // that has it (a picture box) takes no keys.
    KeyPressed onKeyPress;
    std::function<void()> onCloseRequested;
    // The back colour changed while the server fills the window.
    std::function<void()> onServerBackgroundChanged;

protected:
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    FormLook look_;
    bool lookShown_ = false;
    bool shownOnServer_ = false;
};

} // namespace forms
