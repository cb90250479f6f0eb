#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/ChildState.h"
#include "internal/widgets/PointerEvents.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

namespace forms {

class ServerStage;

// Shows a picture box: a background, and children clipped to its rectangle.
// On X11 the server shows the box and its pictures (see ServerStage) while
// the widget stays in place for the pointer; elsewhere the toolkit paints.
class ContainerWidget : public QFrame {
    Q_OBJECT
public:
    ContainerWidget();
    ~ContainerWidget() override;

    void followChild(const ChildState& child);
    void forgetChild(const void* key);
    // Whether the X server shows the box now.
    bool shownOnServer() const { return stage_ != nullptr; }

    // The box's children as they are now, in the order they were made.
    std::function<std::vector<ChildState>()> childStates;
    PointerMoved onPointerMove;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void startStage();
    void stopStage();
    void placeStage();
    void followFormBackground();
    void showChildrenOnServer(bool onServer);

    std::unique_ptr<ServerStage> stage_;
    // Set once the server has given the box back to the toolkit.
    bool toolkitOnly_ = false;
};

} // namespace forms
