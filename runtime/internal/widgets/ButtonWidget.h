#pragma once

#include "internal/RunTimeOnly.h"

#include <QPushButton>

namespace forms {

// A push button that also clicks on Enter while it has the focus, as
// buttons on the desktop's dialogs do.
class ButtonWidget : public QPushButton {
    Q_OBJECT
public:
    ButtonWidget();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace forms
