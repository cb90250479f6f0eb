#include "internal/widgets/ButtonWidget.h"

#include "internal/FontCatalog.h"

#include <QKeyEvent>

namespace forms {

ButtonWidget::ButtonWidget()
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void ButtonWidget::showLook(const ButtonLook& look)
{
    if (look.caption != look_.caption)
        setText(QString::fromStdString(look.caption));
    if (!(look.font == look_.font) || !lookShown_)
        setFont(FontCatalog::toQFont(look.font));
    look_ = look;
    lookShown_ = true;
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
