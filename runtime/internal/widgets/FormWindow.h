#pragma once

#include "internal/RunTimeOnly.h"

#include <QWidget>

namespace forms {

class Form;

// The top-level window of a form: paints its background colour, reports
// pointer movement over its own surface and hands the window system's close
// requests to the form.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(Form& form);

    Form& form() const { return form_; }

    // While the X server shows everything on the form, it also fills the
    // window with the form's back colour, and the toolkit keeps no picture
    // of the window at all. False where there is no server to ask.
    bool setBackgroundOnServer(bool onServer);

protected:
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void sendBackground();

    Form& form_;
    bool backgroundOnServer_ = false;
};

} // namespace forms
