#pragma once

#include "internal/RunTimeOnly.h"

#include <QWidget>

class QPainter;

namespace forms {

class Label;

// Paints a label: its background, then each line of its caption aligned as
// the label asks.
class LabelWidget : public QWidget {
    Q_OBJECT
public:
    explicit LabelWidget(Label& label);

    // Paints a label of the given size; the X server's copy of it is drawn the same way.
    static void paintLabel(QPainter& painter, const Label& label, QSize size, const QFont& font,
                           const QPalette& palette);
    // While the X server shows the label, the widget only takes the pointer's events.
    void setShownOnServer(bool onServer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Label& label_;
    bool shownOnServer_ = false;
};

} // namespace forms
