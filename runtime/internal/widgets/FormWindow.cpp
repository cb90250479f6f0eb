#include "internal/widgets/FormWindow.h"

#include "Application.h"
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
    // The run time decides when a form goes: the request becomes a program
    // event, and the unload happens outside the toolkit's own frames.
    event->ignore();
    Form* form = &form_;
    auto alive = form_.lifeToken();
    Application::current().post([form, alive] {
        if (!alive.expired() && form->isLoaded())
            form->Unload();
    });
}

} // namespace forms
