#include "internal/KeyRouter.h"

#include "CommandButton.h"
#include "Form.h"
#include "TextBox.h"
#include "internal/PostIfAlive.h"
#include "internal/widgets/KeyEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <array>
#include <utility>

namespace forms {
namespace {

constexpr std::int16_t KeyEscape = 27;

Form* formOf(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    return dynamic_cast<Form*>(Control::of(widget->window()));
}

CommandButton* findCancelButton(Form& form)
{
    for (Control* control : form.controls()) {
        auto* button = dynamic_cast<CommandButton*>(control);
        if (button && button->Visible() && button->Cancel())
            return button;
    }
    return nullptr;
}

// Copying and selecting everything read a text box without changing it, so
// they are not typing: a box's KeyPress never sees them, even where the
// platform's key gives a control character (Ctrl+C gives 3, Ctrl+A gives 1).
bool readsWithoutEditing(const QKeyEvent& event)
{
    return event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll);
}

} // namespace

KeyRouter::KeyRouter()
{
    if (QCoreApplication* core = QCoreApplication::instance())
        core->installEventFilter(this);
}

KeyRouter::~KeyRouter()
{
    if (QCoreApplication* core = QCoreApplication::instance())
        core->removeEventFilter(this);
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || replaying_ || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Qt offers a key to the focus widget first and then to its parents; the
    // forms see it once, when the focus widget gets it.
    if (QWidget* focus = widget->window()->focusWidget(); focus && focus != widget)
        return false;
    return routeKeyPress(watched, static_cast<QKeyEvent&>(*event));
}

// A key press held back until the program's turn: the form's preview sees it
// first, then a Cancel button clicks, and last the text box gets the
// character its own KeyPress left, as a replay of the original press.
struct KeyRouter::HeldPress {
    HeldPress(KeyRouter& router, const QKeyEvent& event, QWidget* target)
        : router(router)
        , stroke(keyStroke(event))
        , replayTarget(target)
        , key(event.key())
        , modifiers(event.modifiers())
        , text(event.text())
        , autoRepeat(event.isAutoRepeat())
    {
    }

    KeyRouter& router;
    KeyStroke stroke;
    QWidget* replayTarget;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
    CommandButton* cancelButton = nullptr;
    // The text box waiting for the character, or null.
    TextBox* textBox = nullptr;
    std::weak_ptr<const bool> boxAlive;

    void operator()(Form& form) const
    {
        std::int16_t ascii = form.previewKey(stroke);
        if (cancelButton)
            cancelButton->click();
        if (!textBox || boxAlive.expired() || ascii == 0)
            return;
        if (textBox->onKeyPress)
            textBox->onKeyPress(ascii);
        if (ascii == 0)
            return;
        const QString replayText = ascii == stroke.keyAscii ? text : QString(QChar(static_cast<char16_t>(ascii)));
        QKeyEvent replay(QEvent::KeyPress, key, modifiers, replayText, autoRepeat);
        router.replaying_ = true;
        QCoreApplication::sendEvent(replayTarget, &replay);
        router.replaying_ = false;
    }
};

bool KeyRouter::routeKeyPress(QObject* target, QKeyEvent& event)
{
    Form* form = formOf(target);
    if (!form || !form->acceptsEvents())
        return false;
    auto* widget = static_cast<QWidget*>(target);
    auto* textBox = dynamic_cast<TextBox*>(Control::of(widget));
    HeldPress held(*this, event, widget);
    if (textBox && readsWithoutEditing(event))
        held.stroke.keyAscii = 0;
    const bool holdBack = textBox && held.stroke.keyAscii != 0;
    if (held.stroke.keyCode == KeyEscape)
        held.cancelButton = findCancelButton(*form);
    if (!form->KeyPreview() && !holdBack && !held.cancelButton)
        return false;
    if (holdBack) {
        held.textBox = textBox;
        held.boxAlive = textBox->lifeToken();
    }
    const bool consumed = holdBack || held.cancelButton;
    postIfAlive(*form, std::move(held));
    return consumed;
}

} // namespace forms
