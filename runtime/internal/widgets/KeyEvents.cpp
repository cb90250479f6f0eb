#include "internal/widgets/KeyEvents.h"

#include "internal/ShiftState.h"

#include <QKeyEvent>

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
    {Qt::Key_Backspace, KeyBack},   {Qt::Key_Tab, KeyTab},       {Qt::Key_Backtab, KeyTab},
    {Qt::Key_Return, KeyReturn},    {Qt::Key_Enter, KeyReturn},  {Qt::Key_Shift, KeyShift},
    {Qt::Key_Control, KeyControl},  {Qt::Key_Alt, KeyMenu},      {Qt::Key_Pause, KeyPause},
    {Qt::Key_CapsLock, KeyCapital}, {Qt::Key_Escape, KeyEscape}, {Qt::Key_Space, KeySpace},
    {Qt::Key_PageUp, KeyPrior},     {Qt::Key_PageDown, KeyNext}, {Qt::Key_End, KeyEnd},
    {Qt::Key_Home, KeyHome},        {Qt::Key_Left, KeyLeft},     {Qt::Key_Up, KeyUp},
    {Qt::Key_Right, KeyRight},      {Qt::Key_Down, KeyDown},     {Qt::Key_Insert, KeyInsert},
    {Qt::Key_Delete, KeyDelete},
}};

} // namespace

std::int16_t formsKeyCode(int qtKey)
{
    // The toolkit numbers these keys by their upper-case ASCII codes, which are the forms' codes
    // as well: A is 65 in both.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<std::int16_t>(qtKey);
    // F5 lies 4 past F1 and gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + FunctionKeyCount)
        return static_cast<std::int16_t>(KeyF1 + (qtKey - Qt::Key_F1));
    for (const auto& [key, code] : NamedKeys) {
        if (key == qtKey)
            return code;
    }
    // 0 stands for a key that has no code here.
    return 0;
}

std::int16_t typedAscii(const QKeyEvent& event)
{
    const QString text = event.text();
    // Tab and Backtab count as typing nothing, even where the event carries a tab character as its
    // text.
    if (text.isEmpty() || event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        return 0;
    const char16_t c = text.at(0).unicode();
    // The Delete key can arrive with this control character as its text, yet it types nothing.
    if (c == 0x7F)
        return 0;
    // Larger values would turn negative in 16 signed bits, so U+AC00 is reported as 0x7FFF.
    return static_cast<std::int16_t>(c > LargestKeyAscii ? LargestKeyAscii : c);
}

KeyStroke keyStroke(const QKeyEvent& event)
{
    return KeyStroke{formsKeyCode(event.key()), shiftState(event.modifiers()), typedAscii(event)};
}

bool reportKeyPress(QKeyEvent& event, const KeyPressed& report, const KeyPress& press,
                    const std::function<void()>& handle)
{
    // An empty report counts as one that did not take the press.
    if (!report || !report(press))
        handle();
    // Accepting comes after the handling, which may itself have ignored the event and so let it
    // travel on to the parent.
    event.accept();
    return true;
}

} // namespace forms
