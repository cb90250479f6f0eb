/*
 * Checks how a UTF-8 window title is turned into a text property: which type it gets and its exact
 * bytes. Each table row becomes one test, which converts the title once and compares both results
 * with the row.
 */
#include "internal/TextProperty.h"
#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

using forms::TextProperty;
using Type = TextProperty::Type;

struct TitleCase {
    const char* name;
    const char* utf8;
    Type type;
    // Escape sequences are part of the expected value: for "風" after ASCII, ESC $ ( B names the
    // kanji set, Iw is the character, and ESC ( B returns to ASCII.
    std::string bytes;
};

// Where Xlib writes the same text itself (Xutf8TextListToTextProperty, in the
// standard style), the bytes are the ones it writes.
const TitleCase TitleCases[] = {
    {"plain ASCII is a STRING", "Kazami", Type::String, "Kazami"},
    {"Latin-1 is a STRING of Latin-1 bytes", "A\u00e9", Type::String, "A\xe9"},
    {"the dialog's title is JIS X 0208 on the left, as Xlib writes it", "風見スクリーンセーバ", Type::CompoundText,
     "\x1b$(BIw8+%9%/%j!<%s%;!<%P"},
    {"half-width katakana are JIS X 0201 on the right, as Xlib writes them", "風見ｽｸﾘｰﾝｾｰﾊﾞ", Type::CompoundText,
     "\x1b$(BIw8+\x1b)I\xbd\xb8\xd8\xb0\xdd\xbe\xb0\xca\xde"},
    {"ASCII after kanji is named again", "1995 風 Ver.1.0", Type::CompoundText, "1995 \x1b$(BIw\x1b(B Ver.1.0"},
    {"Latin-1 before anything else needs no name", "\u00e9風", Type::CompoundText, "\xe9\x1b$(BIw"},
    {"Latin-1 after katakana is named again", "ｽ\u00e9", Type::CompoundText, "\x1b)I\xbd\x1b-A\xe9"},
    {"a character in neither Japanese set goes in a UTF-8 segment, and the sets are named again after it",
     "風한\U0001F600A", Type::CompoundText, "\x1b$(BIw\x1b%G\xed\x95\x9c\xf0\x9f\x98\x80\x1b%@\x1b(BA"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TitleCase.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TextPropertyTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TextPropertyTitles, AreWrittenAsTheIcccmHasThem)
{
    const TitleCase& c = GetParam();
    const TextProperty property = TextProperty::fromUtf8(c.utf8);
    // Not fatal, so a wrong type still lets the bytes be compared and reported.
    EXPECT_EQ(property.type, c.type);
    EXPECT_EQ(property.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(TextProperty, TextPropertyTitles, ::testing::ValuesIn(TitleCases),
                         kazami::testkit::NameOfCase());

} // namespace
