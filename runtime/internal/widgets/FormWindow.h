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

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Form& form_;
};

} // namespace forms
