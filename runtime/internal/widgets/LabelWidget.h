#pragma once

#include "internal/RunTimeOnly.h"

#include "LabelLook.h"
#include "internal/surfaces/DrawnByServer.h"
#include "internal/widgets/PointerEvents.h"

#include <QWidget>

namespace forms {

// Shows a label's look with the toolkit, and sends the pointer's movements
// over it out through onPointerMove.
class LabelWidget : public QWidget, public DrawnByServer {
    Q_OBJECT
public:
    LabelWidget();

    void showLook(const LabelLook& look);
    // While the X server shows the label, the widget only takes the pointer's events.
    void setShownOnServer(bool onServer) override;

    PointerMoved onPointerMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    LabelLook look_;
    bool shownOnServer_ = false;
};

} // namespace forms
