#include "internal/TextProperty.h"

#include <QList>
#include <QString>

#include <iconv.h>

#include <array>
#include <optional>
#include <string_view>

namespace forms {
namespace {

constexpr char32_t LastAscii = 0x7F;
constexpr char32_t FirstLatin1Graphic = 0xA0;
constexpr char32_t LastLatin1 = 0xFF;

// The escape sequences of the X Consortium's compound text: the sets that
// they designate to the left half (GL) or the right half (GR) of the bytes,
// and the segment of UTF-8 with its end. A compound text begins with ASCII
// on the left and the right half of Latin-1 on the right.
enum class Set { Unknown, Ascii, Latin1, Jis0208, Jis0201Katakana };
constexpr std::string_view AsciiToLeft = "\x1b(B";
constexpr std::string_view Latin1ToRight = "\x1b-A";
constexpr std::string_view Jis0208ToLeft = "\x1b$(B";
constexpr std::string_view Jis0201KatakanaToRight = "\x1b)I";
constexpr std::string_view Utf8Begins = "\x1b%G";
constexpr std::string_view Utf8Ends = "\x1b%@";

// EUC-JP holds JIS X 0208 as two bytes of the right half and the katakana of
// JIS X 0201 as a right-half byte after a single shift; the left half of a
// byte is the same code without its high bit.
constexpr unsigned char KatakanaShift = 0x8e;
constexpr unsigned char HighBit = 0x80;
constexpr unsigned char FirstRightGraphic = 0xa1;
constexpr unsigned char LastRightGraphic = 0xfe;
constexpr unsigned char LastKatakana = 0xdf;
constexpr std::size_t LongestEucCharacter = 3;

bool inLatin1(char32_t c) { return c <= LastAscii || (c >= FirstLatin1Graphic && c <= LastLatin1); }

bool rightGraphic(unsigned char byte) { return byte >= FirstRightGraphic && byte <= LastRightGraphic; }

// The compound text of a title, written one character after another.
class CompoundText {
public:
    CompoundText()
        : eucJp_(iconv_open("EUC-JP", "UTF-8"))
    {
    }
    ~CompoundText()
    {
        if (eucJp_ != NoConverter)
            iconv_close(eucJp_);
    }
    CompoundText(const CompoundText&) = delete;
    CompoundText& operator=(const CompoundText&) = delete;

    void add(char32_t c)
    {
        if (c <= LastAscii) {
            toLeft(Set::Ascii, AsciiToLeft);
            bytes_ += static_cast<char>(c);
            return;
        }
        if (inLatin1(c)) {
            toRight(Set::Latin1, Latin1ToRight);
            bytes_ += static_cast<char>(c);
            return;
        }
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        if (const std::optional<std::string> code = inEucJp(utf8)) {
            const auto first = static_cast<unsigned char>((*code)[0]);
            if (code->size() == 2 && rightGraphic(first) && rightGraphic(static_cast<unsigned char>((*code)[1]))) {
                toLeft(Set::Jis0208, Jis0208ToLeft);
                for (const char byte : *code)
                    bytes_ += static_cast<char>(static_cast<unsigned char>(byte) & ~HighBit);
                return;
            }
            const auto second = code->size() == 2 ? static_cast<unsigned char>((*code)[1]) : 0;
            if (first == KatakanaShift && second >= FirstRightGraphic && second <= LastKatakana) {
                toRight(Set::Jis0201Katakana, Jis0201KatakanaToRight);
                bytes_ += static_cast<char>(second);
                return;
            }
        }
        if (!inUtf8_) {
            bytes_ += Utf8Begins;
            inUtf8_ = true;
        }
        bytes_.append(utf8.constData(), utf8.size());
    }

    std::string finish()
    {
        leaveUtf8();
        return bytes_;
    }

private:
    static inline const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

    // The character in EUC-JP, by the C library's converter, whose table of
    // JIS X 0208 is the standard one that Xlib reads back; none where it has
    // none.
    std::optional<std::string> inEucJp(const QByteArray& utf8) const
    {
        if (eucJp_ == NoConverter)
            return std::nullopt;
        std::array<char, LongestEucCharacter> out{};
        char* in = const_cast<char*>(utf8.constData());
        std::size_t inLeft = utf8.size();
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        if (iconv(eucJp_, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            iconv(eucJp_, nullptr, nullptr, nullptr, nullptr);
            return std::nullopt;
        }
        return std::string(out.data(), outAt);
    }

    // After a UTF-8 segment the text names its sets again before it uses
    // them, as Xlib's own writer does, whatever a reader keeps of them.
    void leaveUtf8()
    {
        if (!inUtf8_)
            return;
        bytes_ += Utf8Ends;
        inUtf8_ = false;
        left_ = Set::Unknown;
        right_ = Set::Unknown;
    }

    void toLeft(Set set, std::string_view designation)
    {
        leaveUtf8();
        if (left_ != set)
            bytes_ += designation;
        left_ = set;
    }

    void toRight(Set set, std::string_view designation)
    {
        leaveUtf8();
        if (right_ != set)
            bytes_ += designation;
        right_ = set;
    }

    iconv_t eucJp_;
    std::string bytes_;
    Set left_ = Set::Ascii;
    Set right_ = Set::Latin1;
    bool inUtf8_ = false;
};

} // namespace

TextProperty TextProperty::fromUtf8(const std::string& text)
{
    const QList<uint> characters = QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
    TextProperty property;
    bool latin1 = true;
    for (const char32_t c : characters)
        latin1 = latin1 && inLatin1(c);
    if (latin1) {
        for (const char32_t c : characters)
            property.bytes += static_cast<char>(c);
        return property;
    }
    CompoundText compound;
    for (const char32_t c : characters)
        compound.add(c);
    property.type = Type::CompoundText;
    property.bytes = compound.finish();
    return property;
}

} // namespace forms
