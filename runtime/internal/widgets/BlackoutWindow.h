#pragma once

#include "internal/RunTimeOnly.h"

#include <QWidget>

class QScreen;

namespace forms {

class Form;

// Covers a screen other than the one a full-screen form is on with black.
// It belongs to the run time, not to the program: the pointer moving over it
// and keys typed into it reach the form's own MouseMove, KeyDown and KeyPress
// events, with positions measured from the form's corner, so input on any
// screen acts as input on the form. A request to close it is a request to
// close the form.
class BlackoutWindow : public QWidget {
    Q_OBJECT
public:
    BlackoutWindow(Form& form, QScreen* screen);

    void setTopmost(bool topmost);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Form& form_;
};

} // namespace forms
