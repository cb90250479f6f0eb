/*
 * Turns clicks and key presses on a push button into callbacks. event() hands reportKeyPress() the
 * base handling as a function; through it a press reaches keyPressEvent(), where Enter ends in
 * onClick.
 */
#include "internal/widgets/ButtonWidget.h"

#include "internal/FontCatalog.h"
#include "internal/widgets/KeyEvents.h"

#include <QKeyEvent>

namespace forms {

ButtonWidget::ButtonWidget()
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

void ButtonWidget::showLook(const ButtonLook& look)
{
    if (look.caption != look_.caption)
        setText(QString::fromStdString(look.caption));
    // The first font is set even if it equals look_'s default, since the widget still has the
    // toolkit's.
    if (!(look.font == look_.font) || !lookShown_)
        setFont(FontCatalog::toQFont(look.font));
    look_ = look;
    lookShown_ = true;
}

void ButtonWidget::keyPressEvent(QKeyEvent* event)
{
    // Repeats are excluded, so a held Enter clicks here once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool ButtonWidget::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QPushButton::event(event);
    auto& key = static_cast<QKeyEvent&>(*event);
    return reportKeyPress(key, onKeyPress, KeyPress{keyStroke(key), {}}, [&] { QPushButton::event(event); });
}

} // namespace forms
