#include "internal/widgets/TextBoxWidget.h"

#include "internal/ColorConversion.h"
#include "internal/FontCatalog.h"
#include "internal/widgets/KeyEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPointer>

namespace forms {
namespace {

const QString BoxLineBreak = QStringLiteral("\r\n");

} // namespace

TextBoxWidget::TextBoxWidget()
{
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    applyLook(look_, true);
    // Typed characters pass through the box's KeyPress; an input method
    // would commit text around it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QPlainTextEdit::textChanged, this, &TextBoxWidget::editedByUser);
}

void TextBoxWidget::showText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    showing_ = true;
    setPlainText(shown);
    showing_ = false;
}

void TextBoxWidget::showLook(const TextBoxLook& look) { applyLook(look, false); }

void TextBoxWidget::applyLook(const TextBoxLook& look, bool whole)
{
    if (whole || look.multiLine != look_.multiLine)
        setWrapping(look.multiLine);
    if (whole || look.scrollBars != look_.scrollBars) {
        const bool vertical = look.scrollBars == ScrollBars::Vertical || look.scrollBars == ScrollBars::Both;
        const bool horizontal = look.scrollBars == ScrollBars::Horizontal || look.scrollBars == ScrollBars::Both;
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    if (whole || look.backColor != look_.backColor) {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, toQColor(look.backColor));
        setPalette(colours);
    }
    if (whole || !(look.font == look_.font))
        setFont(FontCatalog::toQFont(look.font));
    if (whole || look.locked != look_.locked)
        setLocked(look.locked);
    look_ = look;
}

void TextBoxWidget::setWrapping(bool wrap)
{
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TextBoxWidget::setLocked(bool locked)
{
    setReadOnly(locked);
    // A locked box keeps its cursor, so the keys still scroll it and extend
    // a selection; only the editing goes.
    setTextInteractionFlags(locked ? Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse
                                   : Qt::TextEditorInteraction);
    // Changing read-only turns the input method back on; typed characters
    // must keep passing through the box's KeyPress.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QMimeData* TextBoxWidget::createMimeDataFromSelection() const
{
    // The selection gives each line break as a paragraph separator; the
    // toolkit's own copy would also turn no-break spaces into plain ones.
    QString text = textCursor().selectedText();
    text.replace(QChar(QChar::ParagraphSeparator), BoxLineBreak);
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

bool TextBoxWidget::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !onKeyPress)
        return QPlainTextEdit::event(event);
    if (replaying_) {
        // The press was reported when it came; what the box leaves of it
        // goes no further up, where the form's window would report it again.
        QPlainTextEdit::event(event);
        event->accept();
        return true;
    }
    auto& key = static_cast<QKeyEvent&>(*event);
    KeyPress press{keyStroke(key), {}};
    // Copying and selecting everything read the box without changing it,
    // so they are not typing: a box's KeyPress never sees them, even where
    // the platform's key gives a control character (Ctrl+C gives 3).
    if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll))
        press.stroke.keyAscii = 0;
    press.type = [box = QPointer<TextBoxWidget>(this), code = key.key(), modifiers = key.modifiers(), text = key.text(),
                  autoRepeat = key.isAutoRepeat(), typed = press.stroke.keyAscii](std::int16_t ascii) {
        if (!box)
            return;
        const QString replayText = ascii == typed ? text : QString(QChar(static_cast<char16_t>(ascii)));
        QKeyEvent replay(QEvent::KeyPress, code, modifiers, replayText, autoRepeat);
        box->replaying_ = true;
        QCoreApplication::sendEvent(box, &replay);
        box->replaying_ = false;
    };
    return reportKeyPress(key, onKeyPress, press, [&] { QPlainTextEdit::event(event); });
}

void TextBoxWidget::editedByUser()
{
    if (showing_)
        return;
    QString text = toPlainText();
    text.replace(QChar('\n'), BoxLineBreak);
    if (onEdited)
        onEdited(text.toStdString());
}

} // namespace forms
