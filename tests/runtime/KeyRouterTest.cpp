/*
 * Checks the two translations from Qt's keys to the forms' numbers: formsKeyCode for the key
 * itself and typedAscii for the character a key event types. Both are called on plain values,
 * without a form or an event loop. The key codes run as one named test per table row, the
 * characters as one test looping over its cases.
 */
#include "runtime/internal/widgets/KeyEvents.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <gtest/gtest.h>

namespace {

// One row of the table: a Qt key and the code expected for it, where 0 means that the key has
// none. Several keys may share a code, as Tab and Backtab do. The function keys count up from F1
// at 112, so F24 is 112 + 23 = 135, and F25 is the first one past the range.
struct KeyCodeCase {
    int qtKey;
    std::int16_t keyCode;
};

// The forms' key codes are the virtual-key numbers of the original system.
const KeyCodeCase KeyCodes[] = {
    {Qt::Key_A, 65},       {Qt::Key_Z, 90},      {Qt::Key_0, 48},        {Qt::Key_9, 57},        {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},      {Qt::Key_Backtab, 9}, {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},   {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},      {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},    {Qt::Key_Up, 38},     {Qt::Key_Right, 39},    {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},  {Qt::Key_F1, 112},    {Qt::Key_F12, 123},     {Qt::Key_F24, 135},     {Qt::Key_F25, 0},
    {Qt::Key_unknown, 0},
};

class KeyCodeTable : public ::testing::TestWithParam<KeyCodeCase> {};

TEST_P(KeyCodeTable, MapsTheToolkitKey) { EXPECT_EQ(forms::formsKeyCode(GetParam().qtKey), GetParam().keyCode); }

// Named after the toolkit's key, in its own spelling ("PgUp", "F12"); a digit
// key is "Digit0", as a bare "0" would read like the case's index.
INSTANTIATE_TEST_SUITE_P(Table, KeyCodeTable, ::testing::ValuesIn(KeyCodes),
                         [](const ::testing::TestParamInfo<KeyCodeCase>& info) {
                             // Named by hand, so the name does not hang on how Qt spells a key it
                             // does not know.
                             if (info.param.qtKey == Qt::Key_unknown)
                                 return std::string("unknown");
                             std::string name;
                             for (const char c : QKeySequence(info.param.qtKey).toString().toStdString()) {
                                 // GoogleTest allows only letters, digits and underscores in a
                                 // name. The cast matters because isalnum is undefined for a
                                 // negative char.
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             }
                             // The check for an empty name comes first, as front() on an empty
                             // string is undefined. "F12" starts with a letter and stays as it is.
                             const bool digit = !name.empty() && std::isdigit(static_cast<unsigned char>(name.front()));
                             return digit ? "Digit" + name : name;
                         });

TEST(KeyAscii, IsTheTypedCharacterOrZero)
{
    struct Case {
        const char* name;
        int key;
        QString text;
        std::int16_t ascii;
    };
    // The character comes from the event's text, not its key: Key_A gives 97 or 65. Tab and Delete
    // carry a text and still give 0, so an empty text is not the only way to 0. The kana, 12354,
    // fits the 16-bit result.
    const Case cases[] = {
        {"letter", Qt::Key_A, "a", 97},
        {"shifted letter", Qt::Key_A, "A", 65},
        {"return", Qt::Key_Return, "\r", 13},
        {"escape", Qt::Key_Escape, "\x1b", 27},
        {"backspace", Qt::Key_Backspace, "\b", 8},
        {"tab types nothing", Qt::Key_Tab, "\t", 0},
        {"delete types nothing", Qt::Key_Delete, "\x7f", 0},
        {"a modifier alone", Qt::Key_Shift, "", 0},
        {"an arrow", Qt::Key_Left, "", 0},
        {"kana", Qt::Key_unknown, QString(QChar(0x3042)), 0x3042},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case sets a modifier, so the shifted letter is told apart by its text alone.
        const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        EXPECT_EQ(forms::typedAscii(event), c.ascii);
    }
}

} // namespace
