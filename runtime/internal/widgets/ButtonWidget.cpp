#include "internal/widgets/ButtonWidget.h"

#include <QKeyEvent>

namespace forms {

ButtonWidget::ButtonWidget()
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace forms
