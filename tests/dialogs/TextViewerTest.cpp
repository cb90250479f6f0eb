/*
 * Checks the text viewer Form3: its design values, the document it builds for each selector value,
 * and that its box can be read and copied from but not edited. Tests go through open, which sets
 * docSel, shows the single form instance and settles. Loops that open it repeatedly unload the
 * instance at the end of each round, so the next round starts with a new one. Many checks look at
 * two sides, the control's Text with CR LF breaks and the Qt widget beneath it, whose plain text
 * has a single newline per break. Tests that copy put a known text on the clipboard first where a
 * leftover could mislead.
 */
#include "DialogTest.h"

#include "dialogs/DocumentSelection.h"
#include "dialogs/Form3.h"
#include "runtime/Resources.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <string>
#include <vector>

namespace kazami::test {
namespace {

using testkit::TwipsPerPixel;

const char* const Crlf = "\r\n";

// Counts CR LF pairs. Each search resumes two characters on, past the pair just found, so no pair
// is counted twice; text without a break gives 0.
size_t countBreaks(const std::string& text)
{
    size_t count = 0;
    for (size_t at = text.find(Crlf); at != std::string::npos; at = text.find(Crlf, at + 2))
        ++count;
    return count;
}

// Gives the size of the text in Shift_JIS bytes. The std::string is UTF-8, where a kana or kanji
// usually takes three bytes instead of two, so its own size() would not match the table.
int shiftJisLength(const std::string& text)
{
    QStringEncoder encoder("Shift_JIS");
    return static_cast<int>(QByteArray(encoder.encode(QString::fromStdString(text))).size());
}

// Gives access to cursor, scroll bars and document, which the tests read from Qt directly. The
// cast is unchecked and relies on Text1 being built on a QPlainTextEdit.
QPlainTextEdit& boxWidget(Form3& form) { return *static_cast<QPlainTextEdit*>(form.Text1.nativeWidget()); }

class TextViewerTest : public DialogTest {
protected:
    // Loads and shows the viewer as the about dialog does, without the modal
    // loop, so that the test can look at it.
    Form3& open(std::int16_t selection)
    {
        // The selector is set before the form is obtained and shown, so it already holds whenever
        // the form reads it. The base constructor resets it to 0 for each test.
        docSel = selection;
        Form3& form = Form3::instance();
        form.Show();
        settle();
        return form;
    }
};

TEST_F(TextViewerTest, ControlsHaveTheirDesignValuesAndTheBoxWrapsWithAVerticalBarOnly)
{
    Form3& form = open(IntroductionDocument);
    EXPECT_EQ(form.borderStyle(), forms::BorderStyle::FixedDialog);
    EXPECT_EQ(form.BackColor(), forms::LightGrey);
    EXPECT_EQ(form.nativeWidget()->width() * TwipsPerPixel, 9360);
    EXPECT_EQ(form.nativeWidget()->height() * TwipsPerPixel, 5265);

    // The box has tab index 0, ahead of the button and the label, which fits the focus starting in
    // it. Box and button end at the same right edge: 120 + 9135 and 7440 + 1815 both give 9255.
    const struct {
        const forms::Control* control;
        forms::Rect rect;
        int tabIndex;
    } rows[] = {
        {&form.Label1, {120, 120, 5055, 375}, 2},
        {&form.Text1, {120, 600, 9135, 3975}, 0},
        {&form.Command1, {7440, 4680, 1815, 495}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control->Name());
        EXPECT_EQ(row.control->Left(), row.rect.left);
        EXPECT_EQ(row.control->Top(), row.rect.top);
        EXPECT_EQ(row.control->Width(), row.rect.width);
        EXPECT_EQ(row.control->Height(), row.rect.height);
        EXPECT_EQ(row.control->TabIndex(), row.tabIndex);
        EXPECT_EQ(familyOf(*row.control->nativeWidget()), "IPAMincho");
    }
    for (const forms::Font* font : {&form.Label1.font(), &form.Text1.font(), &form.Command1.font()}) {
        EXPECT_EQ(font->name, "ＭＳ 明朝");
        EXPECT_EQ(font->size, 13.5);
    }
    EXPECT_EQ(form.Label1.ForeColor(), forms::Black);
    EXPECT_EQ(form.Label1.BackColor(), forms::LightGrey);
    EXPECT_EQ(form.Text1.BackColor(), forms::LightGrey);
    EXPECT_EQ(form.Command1.Caption(), "戻る");
    EXPECT_TRUE(form.Command1.Cancel());

    EXPECT_TRUE(form.Text1.MultiLine());
    EXPECT_EQ(form.Text1.scrollBars(), forms::ScrollBars::Vertical);
    QPlainTextEdit& box = boxWidget(form);
    EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(box.verticalScrollBar()->isVisible());
    EXPECT_FALSE(box.horizontalScrollBar()->isVisible());
    // A hidden bar could still have a range to scroll. A maximum of 0 shows that wrapping leaves
    // no text beyond the right edge.
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
}

TEST_F(TextViewerTest, OpensCentredWithTheFocusInTheBox)
{
    Form3& form = open(IntroductionDocument);
    EXPECT_EQ(form.Left(), (15360.0 - 9360) / 2);
    // The same centring as for the left side: 768 pixels at 15 twips are 11520, and (11520 - 5265)
    // / 2 is 3127.5.
    EXPECT_EQ(form.Top(), 3127.5);
    EXPECT_TRUE(form.Text1.hasFocus());
}

// The lines are those of the resource; the bytes are those of the finished text, breaks included.
// With one break before every line, 122 lines bring 122 breaks, or 244 of the 4996 bytes. The
// widget then shows 123 blocks, since the leading break opens an empty one.
struct DocumentCase {
    std::int16_t selection;
    std::string title;
    std::string resource;
    size_t lines;
    int shiftJisBytes;
};

// Every value but 0 selects the copyright statement.
const DocumentCase Documents[] = {
    {0, "このプログラムについて", "documents/introduction.txt", 122, 4996},
    {1, "著作権・再配布について", "documents/copyright.txt", 50, 1903},
    {7, "著作権・再配布について", "documents/copyright.txt", 50, 1903},
    {-1, "著作権・再配布について", "documents/copyright.txt", 50, 1903},
};

TEST_F(TextViewerTest, BuildsTheChosenDocumentWithABreakBeforeEveryLine)
{
    for (const DocumentCase& d : Documents) {
        SCOPED_TRACE(d.selection);
        Form3& form = open(d.selection);
        const std::vector<std::string> lines = forms::LoadLines(d.resource);
        // A fatal check, because lines[0] and lines.back() below need a list that is not empty.
        ASSERT_EQ(lines.size(), d.lines);

        EXPECT_EQ(form.Caption(), d.title);
        EXPECT_EQ(form.Label1.Caption(), d.title);

        const std::string& text = form.Text1.Text();
        // With a start position of 0, rfind can match only at the beginning, so this is a test for
        // a prefix: a break, the first line, and the next break.
        EXPECT_EQ(text.rfind(std::string(Crlf) + lines[0] + Crlf, 0), 0u);
        EXPECT_EQ(countBreaks(text), d.lines);
        EXPECT_GE(text.size(), lines.back().size());
        EXPECT_EQ(text.substr(text.size() - lines.back().size()), lines.back());
        EXPECT_NE(text.substr(text.size() - 2), Crlf);
        EXPECT_EQ(shiftJisLength(text), d.shiftJisBytes);

        // What the reader sees: an empty first line, then the document.
        const QTextDocument& shown = *boxWidget(form).document();
        EXPECT_EQ(static_cast<size_t>(shown.blockCount()), d.lines + 1);
        EXPECT_TRUE(shown.firstBlock().text().isEmpty());
        EXPECT_EQ(shown.firstBlock().next().text().toStdString(), lines[0]);
        EXPECT_EQ(shown.lastBlock().text().toStdString(), lines.back());
        // Without this the next round would get the same instance back, still holding the document
        // of this one.
        Form3::unloadInstance();
    }
}

struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Keys that type no character get past KeyPress; only the lock stops them.
    bool typesACharacter;
};

// Backspace and Return count as typed characters here, as KeyPress sees them. Delete and the paste
// and cut shortcuts do not, so they are tried only while the box is locked.
const KeyCase Keys[] = {
    {Qt::Key_A, Qt::NoModifier, true},          {Qt::Key_Z, Qt::ShiftModifier, true},
    {Qt::Key_5, Qt::NoModifier, true},          {Qt::Key_Space, Qt::NoModifier, true},
    {Qt::Key_Backspace, Qt::NoModifier, true},  {Qt::Key_Return, Qt::NoModifier, true},
    {Qt::Key_Delete, Qt::NoModifier, false},    {Qt::Key_V, Qt::ControlModifier, false},
    {Qt::Key_Insert, Qt::ShiftModifier, false}, {Qt::Key_X, Qt::ControlModifier, false},
};

// Typing into the viewer changes nothing. KeyPress discards every typed
// character by itself, as the box unlocked shows; the lock keeps out the
// edits that type none.
TEST_F(TextViewerTest, TypingChangesNothing)
{
    constexpr int CursorPosition = 40;
    // Gives the paste keys something to insert, so that an unchanged box means the paste was
    // refused.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        Form3& form = open(CopyrightDocument);
        form.Text1.setLocked(locked);
        const std::string before = form.Text1.Text();
        const QString shownBefore = boxWidget(form).toPlainText();
        for (const KeyCase& k : Keys) {
            if (!locked && !k.typesACharacter)
                continue;
            SCOPED_TRACE(k.key);
            QTextCursor cursor = boxWidget(form).textCursor();
            // Each key starts from the same place inside the text, with characters on both sides,
            // so Backspace and Delete would have something to remove.
            cursor.setPosition(CursorPosition);
            boxWidget(form).setTextCursor(cursor);
            QTest::keyClick(form.Text1.nativeWidget(), k.key, k.modifiers);
            settle();
            // Whole documents compared; a difference would print pages.
            EXPECT_TRUE(form.Text1.Text() == before);
            // The control's text and the widget's are compared separately, so a change that
            // reached just one of them still shows.
            EXPECT_TRUE(boxWidget(form).toPlainText() == shownBefore);
        }
        if (!locked) {
            // The keys do reach the box: unlocked, it lets Delete through.
            QTest::keyClick(form.Text1.nativeWidget(), Qt::Key_Delete);
            settle();
            EXPECT_FALSE(form.Text1.Text() == before);
        }
        Form3::unloadInstance();
    }
}

// Locked, the box is still a reader's box: the keys move through it and
// select, so it scrolls.
TEST_F(TextViewerTest, TheLockedBoxStillScrollsAndSelectsByKeys)
{
    Form3& form = open(IntroductionDocument);
    QPlainTextEdit& box = boxWidget(form);
    ASSERT_EQ(box.verticalScrollBar()->value(), 0);
    QTest::keyClick(&box, Qt::Key_PageDown);
    QTest::keyClick(&box, Qt::Key_PageDown);
    settle();
    // Kept as a mark for the last check: Ctrl+End must scroll further than two pages down.
    const int paged = box.verticalScrollBar()->value();
    EXPECT_GT(paged, 0);
    QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(box.textCursor().hasSelection());
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(box.textCursor().atEnd());
    EXPECT_GT(box.verticalScrollBar()->value(), paged);
}

// Put on the clipboard before a copy. If the copy does nothing, this text is still there and the
// comparison fails, where a leftover from an earlier copy might have passed.
const char* const ClipboardBefore = "left by another program";

std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

struct CopyKey {
    const char* name;
    Qt::Key key;
};

// Copy and select-all read the box without editing it, so the viewer's
// KeyPress, which discards every typed character, lets them through. The
// clipboard gets the document exactly as the box holds it, line breaks and all.
TEST_F(TextViewerTest, SelectAllThenCopyPutsTheWholeDocumentOnTheClipboard)
{
    for (const CopyKey& copy : {CopyKey{"Ctrl+C", Qt::Key_C}, CopyKey{"Ctrl+Insert", Qt::Key_Insert}}) {
        SCOPED_TRACE(copy.name);
        Form3& form = open(IntroductionDocument);
        const std::string before = form.Text1.Text();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(ClipboardBefore));

        QTest::keyClick(form.Text1.nativeWidget(), Qt::Key_A, Qt::ControlModifier);
        settle();
        const QTextCursor selection = boxWidget(form).textCursor();
        // A selection that starts at 0 with its cursor at the end covers the whole document.
        EXPECT_EQ(selection.selectionStart(), 0);
        EXPECT_TRUE(selection.atEnd());
        QTest::keyClick(form.Text1.nativeWidget(), copy.key, Qt::ControlModifier);
        settle();

        EXPECT_TRUE(clipboardText() == before)
            << "the clipboard holds " << clipboardText().size() << " bytes, the box " << before.size();
        EXPECT_TRUE(form.Text1.Text() == before);
        Form3::unloadInstance();
    }
}

TEST_F(TextViewerTest, CopyTakesOnlyTheSelectedLinesWithTheirBreaks)
{
    constexpr int SelectionStart = 30;
    constexpr int LinesSelected = 3;
    Form3& form = open(CopyrightDocument);
    QPlainTextEdit& box = boxWidget(form);
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(SelectionStart);
    box.setTextCursor(cursor);
    // Shift+Down extends the selection by one displayed line at a time. It takes in one break per
    // step as long as the lines passed do not wrap, and the count of three breaks below confirms
    // that.
    for (int line = 0; line < LinesSelected; ++line)
        QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    settle();

    const QTextCursor selection = box.textCursor();
    ASSERT_TRUE(selection.hasSelection());
    // Cursor positions count a break as one character, as toPlainText does, so the piece is cut
    // out first. Replacing the newlines before that would shift every later position by one for
    // each break.
    const std::string expected =
        box.toPlainText()
            .mid(selection.selectionStart(), selection.selectionEnd() - selection.selectionStart())
            .replace(QChar('\n'), QString::fromLatin1(Crlf))
            .toStdString();
    EXPECT_EQ(clipboardText(), expected);
    EXPECT_EQ(countBreaks(expected), static_cast<size_t>(LinesSelected));
    EXPECT_NE(form.Text1.Text().find(expected), std::string::npos);
}

// The box's context menu offers reading only: Select All and Copy work, and
// nothing that edits is there to choose.
TEST_F(TextViewerTest, TheContextMenuSelectsAllAndCopiesButOffersNoEditing)
{
    Form3& form = open(CopyrightDocument);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(ClipboardBefore));
    // The caller owns the menu that Qt builds here, hence the unique_ptr. It is never opened on
    // screen; its actions are triggered directly.
    const std::unique_ptr<QMenu> menu(boxWidget(form).createStandardContextMenu());
    ASSERT_NE(menu, nullptr);
    // Finds an action of the first menu by object name, which does not depend on the language of
    // the menu text. Returns null if there is none.
    auto action = [&](const char* name) -> QAction* {
        for (QAction* candidate : menu->actions()) {
            if (candidate->objectName() == QLatin1String(name))
                return candidate;
        }
        return nullptr;
    };
    for (const char* editing : {"edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete"}) {
        SCOPED_TRACE(editing);
        QAction* offered = action(editing);
        // An editing entry may be missing altogether or be present but disabled; either way it
        // cannot be chosen.
        EXPECT_TRUE(!offered || !offered->isEnabled());
    }
    QAction* selectAll = action("select-all");
    QAction* copy = action("edit-copy");
    ASSERT_NE(selectAll, nullptr);
    // Only the presence of Copy is required at this point, since nothing has been selected yet.
    // Whether it is enabled is checked on the reopened menu.
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(selectAll->isEnabled());
    selectAll->trigger();
    settle();
    // The menu is built for the selection of the moment it opens.
    const std::unique_ptr<QMenu> reopened(boxWidget(form).createStandardContextMenu());
    QAction* copyNow = nullptr;
    // The action helper searches the first menu, so the new one needs its own loop.
    for (QAction* candidate : reopened->actions()) {
        if (candidate->objectName() == QLatin1String("edit-copy"))
            copyNow = candidate;
    }
    ASSERT_NE(copyNow, nullptr);
    ASSERT_TRUE(copyNow->isEnabled());
    copyNow->trigger();
    settle();
    EXPECT_TRUE(clipboardText() == form.Text1.Text());
}

} // namespace
} // namespace kazami::test
