#include "internal/widgets/FormWindow.h"

#include "Form.h"
#include "internal/widgets/PointerEvents.h"

#include <QCloseEvent>

namespace forms {

FormWindow::FormWindow(Form& form)
    : form_(form)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
}

void FormWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    postMouseMove(form_, pointerArguments(*event));
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The program decides when a form goes, outside the toolkit's own frames.
    event->ignore();
    form_.requestClose();
}

} // namespace forms
