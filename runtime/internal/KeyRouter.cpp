#include "internal/KeyRouter.h"

#include "Application.h"
#include "CommandButton.h"
#include "Form.h"
#include "TextBox.h"
#include "internal/widgets/PointerEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <array>
#include <utility>

namespace forms {
namespace {

constexpr std::int16_t KeyBack = 8;
constexpr std::int16_t KeyTab = 9;
constexpr std::int16_t KeyReturn = 13;
constexpr std::int16_t KeyShift = 16;
constexpr std::int16_t KeyControl = 17;
constexpr std::int16_t KeyMenu = 18;
constexpr std::int16_t KeyPause = 19;
constexpr std::int16_t KeyCapital = 20;
constexpr std::int16_t KeyEscape = 27;
constexpr std::int16_t KeySpace = 32;
constexpr std::int16_t KeyPrior = 33;
constexpr std::int16_t KeyNext = 34;
constexpr std::int16_t KeyEnd = 35;
constexpr std::int16_t KeyHome = 36;
constexpr std::int16_t KeyLeft = 37;
constexpr std::int16_t KeyUp = 38;
constexpr std::int16_t KeyRight = 39;
constexpr std::int16_t KeyDown = 40;
constexpr std::int16_t KeyInsert = 45;
constexpr std::int16_t KeyDelete = 46;
constexpr std::int16_t KeyF1 = 112;
constexpr int FunctionKeyCount = 24;
constexpr char16_t LargestKeyAscii = 0x7FFF;

const std::array<std::pair<int, std::int16_t>, 22> NamedKeys = {{
    {Qt::Key_Backspace, KeyBack},   {Qt::Key_Tab, KeyTab},         {Qt::Key_Backtab, KeyTab},
    {Qt::Key_Return, KeyReturn},    {Qt::Key_Enter, KeyReturn},    {Qt::Key_Shift, KeyShift},
    {Qt::Key_Control, KeyControl},  {Qt::Key_Alt, KeyMenu},        {Qt::Key_Pause, KeyPause},
    {Qt::Key_CapsLock, KeyCapital}, {Qt::Key_Escape, KeyEscape},   {Qt::Key_Space, KeySpace},
    {Qt::Key_PageUp, KeyPrior},     {Qt::Key_PageDown, KeyNext},   {Qt::Key_End, KeyEnd},
    {Qt::Key_Home, KeyHome},        {Qt::Key_Left, KeyLeft},       {Qt::Key_Up, KeyUp},
    {Qt::Key_Right, KeyRight},      {Qt::Key_Down, KeyDown},       {Qt::Key_Insert, KeyInsert},
    {Qt::Key_Delete, KeyDelete},
}};

Form* formOf(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    Control* control = Control::of(widget->window());
    return control ? &control->form() : nullptr;
}

CommandButton* cancelButton(Form& form)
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

KeyRouter::KeyRouter(Application& app)
    : app_(app)
{
    if (QCoreApplication* core = QCoreApplication::instance())
        core->installEventFilter(this);
}

KeyRouter::~KeyRouter()
{
    if (QCoreApplication* core = QCoreApplication::instance())
        core->removeEventFilter(this);
}

std::int16_t KeyRouter::keyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<std::int16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + FunctionKeyCount)
        return static_cast<std::int16_t>(KeyF1 + (qtKey - Qt::Key_F1));
    for (const auto& [key, code] : NamedKeys) {
        if (key == qtKey)
            return code;
    }
    return 0;
}

std::int16_t KeyRouter::keyAscii(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty() || event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        return 0;
    const char16_t c = text.at(0).unicode();
    if (c == 0x7F)
        return 0;
    return static_cast<std::int16_t>(c > LargestKeyAscii ? LargestKeyAscii : c);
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

bool KeyRouter::routeKeyPress(QObject* target, QKeyEvent& event)
{
    Form* form = formOf(target);
    if (!form || !form->acceptsEvents())
        return false;
    auto* widget = static_cast<QWidget*>(target);
    Control* focused = Control::of(widget);
    auto* textBox = dynamic_cast<TextBox*>(focused);
    const std::int16_t code = keyCode(event.key());
    const std::int16_t typed = textBox && readsWithoutEditing(event) ? 0 : keyAscii(event);
    const std::int16_t shift = shiftState(event.modifiers());
    const bool holdBack = textBox && typed != 0;
    CommandButton* escapeButton = code == KeyEscape ? cancelButton(*form) : nullptr;
    if (!form->KeyPreview() && !holdBack && !escapeButton)
        return false;

    auto formAlive = form->lifeToken();
    auto boxAlive = textBox ? textBox->lifeToken() : std::weak_ptr<const bool>();
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const QString originalText = event.text();
    const bool autoRepeat = event.isAutoRepeat();
    QWidget* replayTarget = widget;
    app_.post([this, form, formAlive, textBox, boxAlive, code, typed, shift, holdBack, escapeButton, key, modifiers, originalText, autoRepeat, replayTarget]() mutable {
        if (formAlive.expired() || !form->acceptsEvents())
            return;
        std::int16_t keyCodeArg = code;
        std::int16_t shiftArg = shift;
        std::int16_t ascii = typed;
        if (form->KeyPreview()) {
            if (form->onKeyDown)
                form->onKeyDown(keyCodeArg, shiftArg);
            if (ascii != 0 && form->onKeyPress)
                form->onKeyPress(ascii);
        }
        if (escapeButton)
            escapeButton->click();
        if (!holdBack || boxAlive.expired() || ascii == 0)
            return;
        if (textBox->onKeyPress)
            textBox->onKeyPress(ascii);
        if (ascii == 0)
            return;
        const QString text = ascii == typed ? originalText : QString(QChar(static_cast<char16_t>(ascii)));
        QKeyEvent replay(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        replaying_ = true;
        QCoreApplication::sendEvent(replayTarget, &replay);
        replaying_ = false;
    });
    return holdBack || escapeButton;
}

} // namespace forms
