#pragma once

#include "internal/RunTimeOnly.h"

#include <QWidget>

namespace forms {

class Label;

// Paints a label: its background, then each line of its caption aligned as
// the label asks.
class LabelWidget : public QWidget {
    Q_OBJECT
public:
    explicit LabelWidget(Label& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Label& label_;
};

} // namespace forms
