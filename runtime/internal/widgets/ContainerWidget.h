#pragma once

#include "internal/RunTimeOnly.h"

#include "BoxLook.h"
#include "KeyStroke.h"
#include "internal/widgets/PointerEvents.h"

#include <QFrame>

#include <functional>

namespace forms {

// Shows a picture box with the toolkit: a background, and children clipped
// to its rectangle. It tells whoever made it when it appears or its place on
// the form changes, so that another drawing of the box can follow it.
class ContainerWidget : public QFrame {
    Q_OBJECT
public:
    ContainerWidget();

    void showLook(const BoxLook& look);
    // While the X server shows the box's children, they draw nothing here.
    void setChildrenOnServer(bool onServer);
    bool childrenOnServer() const { return childrenOnServer_; }

    PointerMoved onPointerMove;
    KeyPressed onKeyPress;
    std::function<void()> onShown;
    // Moved, resized, hidden.
    std::function<void()> onPlaced;

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void placed();

    bool childrenOnServer_ = false;
};

} // namespace forms
