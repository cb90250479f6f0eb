#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// The caption pages, the two documents and the module description are kept
// as UTF-8 files with one file line per text line; the program joins those
// lines with its own breaks and shows them as Shift-JIS text. Every width and
// length below is therefore measured on the Shift-JIS form, where a
// full-width character takes two bytes and two columns and a half-width one
// takes one of each.

namespace {

const char* const Encoding = "Shift_JIS";
const QString FullWidthSpace = QStringLiteral("\u3000");
const QString TitleOpen = QStringLiteral("【");
const QString TitleClose = QStringLiteral("】");
const QString Author = QStringLiteral("＜みぞれ＞");

// The viewer puts a carriage return and a line feed before every line.
const QByteArray DocumentBreak("\r\n");

QString assetPath(const QString& relative) { return QStringLiteral(KAZAMI_SOURCE_DIR "/assets/") + relative; }

QByteArray readRaw(const QString& relative)
{
    QFile file(assetPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Splits a file into its lines. The file must end with exactly one line
// feed, so an empty last line (a doubled final break) is a fault, not a line.
struct TextFile {
    bool readable = false;
    bool endsWithSingleLineFeed = false;
    QStringList lines;
};

TextFile readLines(const QString& relative)
{
    TextFile result;
    const QByteArray raw = readRaw(relative);
    if (raw.isEmpty())
        return result;
    result.readable = true;
    result.endsWithSingleLineFeed = raw.endsWith('\n') && (raw.size() == 1 || !raw.endsWith("\n\n"));
    QString text = QString::fromUtf8(raw);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    result.lines = text.split(QLatin1Char('\n'));
    return result;
}

// Shift-JIS form of a string; an encoder is made per call because its error
// state is sticky.
QByteArray toShiftJis(const QString& text, bool* ok = nullptr)
{
    QStringEncoder encoder(Encoding);
    const QByteArray bytes = encoder.encode(text);
    if (ok)
        *ok = encoder.isValid() && !encoder.hasError();
    return bytes;
}

int columns(const QString& line) { return static_cast<int>(toShiftJis(line).size()); }

int longestColumns(const QStringList& lines)
{
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, columns(line));
    return longest;
}

bool roundTrips(const QString& text)
{
    bool encoded = false;
    const QByteArray bytes = toShiftJis(text, &encoded);
    QStringDecoder decoder(Encoding);
    const QString back = decoder.decode(bytes);
    return encoded && !decoder.hasError() && back == text;
}

// Byte pairs that the common Shift-JIS tables decode to different
// characters (wave dash against full-width tilde, em dash against
// horizontal bar, the minus, the double vertical line, cent, pound and not).
// A text that uses them reads differently depending on the reader's table.
bool isAmbiguousPair(unsigned code)
{
    static const unsigned Ambiguous[] = {0x815C, 0x8160, 0x8161, 0x817C, 0x8191, 0x8192, 0x81CA};
    return std::find(std::begin(Ambiguous), std::end(Ambiguous), code) != std::end(Ambiguous);
}

// Only the characters that every Shift-JIS reader shows alike: printable
// ASCII except the backslash and the tilde (shown as yen sign and overline
// by the JIS Roman half of the code), half-width katakana, and the rows of
// JIS X 0208. Vendor extension rows (circled numbers, extra kanji) and the
// ambiguous pairs above are refused.
QString firstNonPortable(const QString& line)
{
    const QByteArray bytes = toShiftJis(line);
    for (int i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x5C || lead >= 0x7E)
                return QStringLiteral("byte %1").arg(lead, 2, 16, QLatin1Char('0'));
            continue;
        }
        if (lead >= 0xA1 && lead <= 0xDF)
            continue;
        if (i + 1 >= bytes.size())
            return QStringLiteral("truncated pair");
        const unsigned code = (lead << 8) | static_cast<unsigned char>(bytes[i + 1]);
        const bool jisRow =
            (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA);
        if (!jisRow || isAmbiguousPair(code))
            return QStringLiteral("pair %1").arg(code, 4, 16, QLatin1Char('0'));
        ++i;
    }
    return {};
}

// Faults every text line is checked for, whatever its role.
void expectCleanLines(const QStringList& lines, const std::string& where)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const std::string at = where + " line " + std::to_string(i + 1) + ": " + line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1Char('\t'))) << at;
        EXPECT_FALSE(line.contains(QLatin1Char('\r'))) << at;
        EXPECT_FALSE(line.endsWith(QLatin1Char(' ')) || line.endsWith(FullWidthSpace)) << at;
        EXPECT_TRUE(roundTrips(line)) << at;
        EXPECT_EQ(firstNonPortable(line).toStdString(), "") << at;
    }
}

int leadingHalfWidthSpaces(const QString& line)
{
    int count = 0;
    while (count < line.size() && line[count] == QLatin1Char(' '))
        ++count;
    return count;
}

bool isTitle(const QString& line) { return line.startsWith(TitleOpen) && line.endsWith(TitleClose); }

// ---------------------------------------------------------------------------
// Caption pages.

// One row per page. The make-up has one letter per line: '-' an empty line,
// 'T' the bracketed title, 'x' a line of text.
struct CaptionPage {
    const char* page;
    const char* makeUp;
    int titleCharacters;
    int longestColumns;
};

void PrintTo(const CaptionPage& page, std::ostream* out) { *out << "caption-" << page.page; }

const CaptionPage CaptionPages[] = {
    {"1-1", "-T-xxxxx", 10, 54}, {"1-2", "--xxxx", 0, 48},   {"2-1", "-T-xxx", 21, 54},  {"2-2", "--xx-xx", 0, 50},
    {"3-1", "-T-xxxx", 14, 54},  {"3-2", "--xxxx", 0, 52},   {"3-3", "--xxxx", 0, 32},   {"4-1", "-T-xxxxx", 8, 56},
    {"4-2", "--x-xxx", 0, 50},   {"4-3", "--xxxx", 0, 60},   {"5-1", "-xxxxx", 0, 54},   {"6-1", "-xxxxx-x", 0, 50},
    {"7-1", "-xxxxx-x", 0, 60},  {"8-1", "-xxxxxxx", 0, 56}, {"9-1", "-xxxxx-x", 0, 50},
};

// No page is laid out wider than this, whatever its own longest line.
const int CaptionMaxColumns = 60;

class CaptionPageFileTest : public ::testing::TestWithParam<CaptionPage> {
protected:
    TextFile read() const
    {
        return readLines(QStringLiteral("captions/caption-%1.txt").arg(QLatin1String(GetParam().page)));
    }
};

TEST_P(CaptionPageFileTest, LinesFollowTheMakeUp)
{
    const CaptionPage& page = GetParam();
    const TextFile file = read();
    ASSERT_TRUE(file.readable);
    EXPECT_TRUE(file.endsWithSingleLineFeed);
    const std::string makeUp(page.makeUp);
    ASSERT_EQ(file.lines.size(), static_cast<qsizetype>(makeUp.size()));
    for (size_t i = 0; i < makeUp.size(); ++i) {
        const QString& line = file.lines[static_cast<int>(i)];
        const std::string at = "line " + std::to_string(i + 1) + ": " + line.toStdString();
        switch (makeUp[i]) {
        case '-': EXPECT_TRUE(line.isEmpty()) << at; break;
        case 'T':
            EXPECT_TRUE(isTitle(line)) << at;
            EXPECT_EQ(line.size(), page.titleCharacters) << at;
            break;
        default:
            EXPECT_FALSE(line.isEmpty()) << at;
            EXPECT_FALSE(line.startsWith(TitleOpen)) << at;
            EXPECT_EQ(leadingHalfWidthSpaces(line), 0) << at;
            break;
        }
    }
}

TEST_P(CaptionPageFileTest, LongestLineHasTheLaidOutWidth)
{
    const TextFile file = read();
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(longestColumns(file.lines), GetParam().longestColumns);
    EXPECT_LE(longestColumns(file.lines), CaptionMaxColumns);
}

TEST_P(CaptionPageFileTest, EveryLineIsCleanPortableShiftJis)
{
    const TextFile file = read();
    ASSERT_TRUE(file.readable);
    expectCleanLines(file.lines, std::string("caption-") + GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(AllPages, CaptionPageFileTest, ::testing::ValuesIn(CaptionPages),
                         [](const ::testing::TestParamInfo<CaptionPage>& info) {
                             std::string name = std::string("Page") + info.param.page;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---------------------------------------------------------------------------
// The two documents of the text viewer.

enum class Block {
    Rule, // 62 "=" characters
    Empty, // lines of length 0
    Heading, // exactly the bracketed text given
    Field, // header field: label, two spaces, value at column 17, further lines indented
    Paragraphs, // the given number of paragraphs, each opened by the lead
    List, // a header padded with "-" to 50 columns, then entry lines
    Items, // lines opened by "・"
    Indented, // lines set off by exactly the given number of half-width spaces
    Plain, // lines of text, not indented
    Signature, // a line ending with the author's name
};

enum class Lead { None, FullWidthSpace, TwoSpaces };

struct DocumentBlock {
    int first; // line numbers from 1, as the viewer shows them below its first empty line
    int last;
    Block kind;
    const char* text = nullptr; // heading text or field label
    int count = 0; // paragraphs, or indent of further or indented lines
    Lead lead = Lead::None;
};

struct Document {
    const char* name;
    const char* file;
    int lineCount;
    int byteLength; // with a break before every line
    int longestColumns;
    std::vector<DocumentBlock> blocks;
};

const int RuleLength = 62;
const int ListHeaderColumns = 50;
const int FieldLabelColumns = 14;
const int FieldValueColumn = 17;
const int FieldIndent = 16;
const int NameFieldIndent = 36;
const int CreditIndent = 2;
const int ParagraphSpaces = 2;

const Document Introduction{"introduction",
                            "documents/introduction.txt",
                            122,
                            4996,
                            65,
                            {
                                {1, 1, Block::Rule},
                                {2, 3, Block::Field, "【ソ フ ト名】", NameFieldIndent},
                                {4, 4, Block::Field, "【登  録  名】"},
                                {5, 5, Block::Field, "【著作権  者】"},
                                {6, 8, Block::Field, "【対応  機種】", FieldIndent},
                                {9, 11, Block::Field, "【動作  確認】", FieldIndent},
                                {12, 12, Block::Field, "【掲  載  日】"},
                                {13, 13, Block::Field, "【使用  言語】"},
                                {14, 14, Block::Field, "【作成  方法】"},
                                {15, 15, Block::Field, "【ｿﾌﾄｳｪｱ種別】"},
                                {16, 16, Block::Field, "【転載  条件】"},
                                {17, 17, Block::Rule},
                                {18, 19, Block::Empty},
                                {20, 20, Block::Heading, "【ソフト紹介】"},
                                {21, 24, Block::Paragraphs, nullptr, 2, Lead::FullWidthSpace},
                                {25, 25, Block::Empty},
                                {26, 30, Block::Paragraphs, nullptr, 2, Lead::FullWidthSpace},
                                {31, 31, Block::Empty},
                                {32, 33, Block::Paragraphs, nullptr, 1, Lead::FullWidthSpace},
                                {34, 35, Block::Empty},
                                {36, 36, Block::Heading, "【動作環境】"},
                                {37, 40, Block::Paragraphs, nullptr, 2, Lead::FullWidthSpace},
                                {41, 42, Block::Empty},
                                {43, 43, Block::Heading, "【もっと知りたい方に】"},
                                {44, 46, Block::Paragraphs, nullptr, 1, Lead::FullWidthSpace},
                                {47, 47, Block::Empty},
                                {48, 73, Block::List},
                                {74, 74, Block::Empty},
                                {75, 101, Block::List},
                                {102, 103, Block::Empty},
                                {104, 104, Block::Heading, "【お願い】"},
                                {105, 110, Block::Paragraphs, nullptr, 1, Lead::FullWidthSpace},
                                {111, 112, Block::Empty},
                                {113, 113, Block::Plain},
                                {114, 114, Block::Empty},
                                {115, 115, Block::Indented, nullptr, 5},
                                {116, 116, Block::Indented, nullptr, 12},
                                {117, 117, Block::Indented, nullptr, 2},
                                {118, 118, Block::Indented, nullptr, 11},
                                {119, 119, Block::Empty},
                                {120, 120, Block::Indented, nullptr, 5},
                                {121, 121, Block::Plain},
                                {122, 122, Block::Signature},
                            }};

const Document Copyright{"copyright",
                         "documents/copyright.txt",
                         50,
                         1903,
                         66,
                         {
                             {1, 1, Block::Heading, "【写真の著作権など】"},
                             {2, 2, Block::Paragraphs, nullptr, 1, Lead::FullWidthSpace},
                             {3, 5, Block::Paragraphs, nullptr, 1, Lead::FullWidthSpace},
                             {6, 6, Block::Empty},
                             {7, 12, Block::Items},
                             {13, 13, Block::Indented, nullptr, CreditIndent},
                             {14, 14, Block::Empty},
                             {15, 17, Block::Indented, nullptr, CreditIndent},
                             {18, 18, Block::Empty},
                             {19, 23, Block::Paragraphs, nullptr, 1, Lead::TwoSpaces},
                             {24, 24, Block::Paragraphs, nullptr, 1, Lead::TwoSpaces},
                             {25, 27, Block::Paragraphs, nullptr, 1, Lead::TwoSpaces},
                             {28, 30, Block::Paragraphs, nullptr, 1, Lead::TwoSpaces},
                             {31, 31, Block::Empty},
                             {32, 32, Block::Items},
                             {33, 34, Block::Indented, nullptr, CreditIndent},
                             {35, 35, Block::Empty},
                             {36, 39, Block::Items},
                             {40, 40, Block::Indented, nullptr, CreditIndent},
                             {41, 42, Block::Empty},
                             {43, 43, Block::Heading, "【転載など】"},
                             {44, 44, Block::Paragraphs, nullptr, 1, Lead::FullWidthSpace},
                             {45, 48, Block::Paragraphs, nullptr, 1, Lead::TwoSpaces},
                             {49, 50, Block::Paragraphs, nullptr, 1, Lead::FullWidthSpace},
                         }};

bool opensParagraph(const QString& line, Lead lead)
{
    switch (lead) {
    case Lead::FullWidthSpace:
        return line.startsWith(FullWidthSpace) && line.size() > 1 && line[1] != FullWidthSpace[0];
    case Lead::TwoSpaces: return leadingHalfWidthSpaces(line) == ParagraphSpaces;
    case Lead::None: break;
    }
    return false;
}

bool startsWithAnySpace(const QString& line)
{
    return line.startsWith(QLatin1Char(' ')) || line.startsWith(FullWidthSpace);
}

void expectBlock(const QStringList& lines, const DocumentBlock& block)
{
    QStringList part;
    for (int n = block.first; n <= block.last; ++n)
        part << lines.value(n - 1);
    const std::string at = "lines " + std::to_string(block.first) + " to " + std::to_string(block.last);
    const QString text = block.text ? QString::fromUtf8(block.text) : QString();

    switch (block.kind) {
    case Block::Rule:
        for (const QString& line : part)
            EXPECT_EQ(line.toStdString(), std::string(RuleLength, '=')) << at;
        break;
    case Block::Empty:
        for (const QString& line : part)
            EXPECT_TRUE(line.isEmpty()) << at << ": " << line.toStdString();
        break;
    case Block::Heading:
        ASSERT_EQ(part.size(), 1) << at;
        EXPECT_EQ(part.first().toStdString(), text.toStdString()) << at;
        EXPECT_TRUE(isTitle(text)) << at;
        break;
    case Block::Field: {
        const QString& first = part.first();
        EXPECT_EQ(columns(text), FieldLabelColumns) << at;
        EXPECT_TRUE(first.startsWith(text)) << at << ": " << first.toStdString();
        const QByteArray bytes = toShiftJis(first);
        const QByteArray gap = bytes.mid(FieldLabelColumns, FieldValueColumn - 1 - FieldLabelColumns);
        EXPECT_EQ(gap.toStdString(), std::string(FieldValueColumn - 1 - FieldLabelColumns, ' ')) << at;
        ASSERT_GE(bytes.size(), FieldValueColumn) << at;
        EXPECT_NE(bytes[FieldValueColumn - 1], ' ') << at << ": the value starts in column 17";
        for (int i = 1; i < part.size(); ++i)
            EXPECT_EQ(leadingHalfWidthSpaces(part[i]), block.count) << at << ": " << part[i].toStdString();
        break;
    }
    case Block::Paragraphs: {
        int opened = 0;
        for (const QString& line : part) {
            EXPECT_FALSE(line.isEmpty()) << at;
            if (opensParagraph(line, block.lead))
                ++opened;
            else
                EXPECT_FALSE(startsWithAnySpace(line)) << at << ": " << line.toStdString();
        }
        EXPECT_TRUE(opensParagraph(part.first(), block.lead)) << at << ": " << part.first().toStdString();
        EXPECT_EQ(opened, block.count) << at;
        break;
    }
    case Block::List: {
        const QString& header = part.first();
        EXPECT_EQ(columns(header), ListHeaderColumns) << at << ": " << header.toStdString();
        EXPECT_TRUE(header.endsWith(QStringLiteral("--"))) << at;
        EXPECT_FALSE(header.startsWith(QLatin1Char('-')) || startsWithAnySpace(header)) << at;
        for (int i = 1; i < part.size(); ++i) {
            EXPECT_FALSE(part[i].trimmed().isEmpty()) << at;
            EXPECT_TRUE(part[i].startsWith(QStringLiteral("  □ "))) << at << ": " << part[i].toStdString();
        }
        break;
    }
    case Block::Items:
        for (const QString& line : part)
            EXPECT_TRUE(line.startsWith(QStringLiteral("・")) && line.size() > 1) << at << ": " << line.toStdString();
        break;
    case Block::Indented:
        for (const QString& line : part) {
            EXPECT_EQ(leadingHalfWidthSpaces(line), block.count) << at << ": " << line.toStdString();
            EXPECT_LT(leadingHalfWidthSpaces(line), line.size()) << at;
        }
        break;
    case Block::Plain:
        for (const QString& line : part) {
            EXPECT_FALSE(line.isEmpty()) << at;
            EXPECT_FALSE(startsWithAnySpace(line)) << at << ": " << line.toStdString();
        }
        break;
    case Block::Signature:
        ASSERT_EQ(part.size(), 1) << at;
        EXPECT_TRUE(part.first().endsWith(Author)) << at << ": " << part.first().toStdString();
        break;
    }
}

struct DocumentCase {
    const Document* document;
};

void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.document->name; }

class DocumentTest : public ::testing::TestWithParam<DocumentCase> {
protected:
    const Document& document() const { return *GetParam().document; }
    TextFile read() const { return readLines(QString::fromUtf8(document().file)); }
};

TEST_P(DocumentTest, LengthsAreThoseTheViewerLaysOut)
{
    const TextFile file = read();
    ASSERT_TRUE(file.readable);
    EXPECT_TRUE(file.endsWithSingleLineFeed);
    EXPECT_EQ(file.lines.size(), document().lineCount);
    QByteArray viewerText;
    for (const QString& line : file.lines)
        viewerText += DocumentBreak + toShiftJis(line);
    EXPECT_EQ(viewerText.size(), document().byteLength);
    EXPECT_EQ(longestColumns(file.lines), document().longestColumns);
}

TEST_P(DocumentTest, EveryBlockHasItsShape)
{
    const TextFile file = read();
    ASSERT_TRUE(file.readable);
    ASSERT_EQ(file.lines.size(), document().lineCount);
    int next = 1;
    for (const DocumentBlock& block : document().blocks) {
        ASSERT_EQ(block.first, next) << "the blocks must cover every line once";
        expectBlock(file.lines, block);
        next = block.last + 1;
    }
    EXPECT_EQ(next, document().lineCount + 1);
}

TEST_P(DocumentTest, EveryLineIsCleanPortableShiftJis)
{
    const TextFile file = read();
    ASSERT_TRUE(file.readable);
    expectCleanLines(file.lines, document().name);
}

INSTANTIATE_TEST_SUITE_P(BothDocuments, DocumentTest,
                         ::testing::Values(DocumentCase{&Introduction}, DocumentCase{&Copyright}),
                         [](const ::testing::TestParamInfo<DocumentCase>& info) {
                             return std::string(info.param.document->name);
                         });

// ---------------------------------------------------------------------------
// The module description that the screen-saver list shows.

TEST(ModuleDescriptionTest, IsOneScreenSaverLineInShiftJis)
{
    const TextFile file = readLines(QStringLiteral("module-description.txt"));
    ASSERT_TRUE(file.readable);
    EXPECT_TRUE(file.endsWithSingleLineFeed);
    ASSERT_EQ(file.lines.size(), 1);
    EXPECT_EQ(file.lines.first().toStdString(), "SCRNSAVE:風見ｽｸﾘｰﾝｾｰﾊﾞ");
    expectCleanLines(file.lines, "module description");
}

// The introduction tells a reader what the program is built with and how
// an installed copy starts; a build that moves on must not leave it behind.
TEST(IntroductionTest, NamesTheBuildsLanguageAndNoCommandOfTheSourceTree)
{
    const TextFile file = readLines(QStringLiteral("documents/introduction.txt"));
    ASSERT_TRUE(file.readable);
    const QString language = QStringLiteral("【使用  言語】  ");
    const QStringList named = file.lines.filter(language);
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.first().mid(language.size()).toStdString(), "C++" KAZAMI_CXX_STANDARD);
    for (const QString& line : file.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("scripts/"))) << line.toStdString();
    for (const char* word : {"X11", "Wayland", "kazami --add-to-xscreensaver"})
        EXPECT_FALSE(file.lines.filter(QString::fromUtf8(word)).isEmpty()) << word;
}

} // namespace
