/*
 * Shows a box's text in a Qt editor and hands edits back with each line end as a CR LF pair.
 */
#include "TextBoxWidget.h"

#include "../TextBox.h"

namespace forms {

TextBoxWidget::TextBoxWidget(TextBox& box)
    : box_(box)
{
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setWrapping(false);
    // Typed characters pass through the box's KeyPress; an input method
    // would commit text around it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QPlainTextEdit::textChanged, this, &TextBoxWidget::editedByUser);
}

void TextBoxWidget::showText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // Pairs go first: replacing lone CRs first would turn one CR LF into two line ends.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    // Qt emits textChanged inside setPlainText; the flag keeps that from reaching the box as an
    // edit.
    showing_ = true;
    setPlainText(shown);
    showing_ = false;
}

void TextBoxWidget::setWrapping(bool wrap)
{
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TextBoxWidget::setLocked(bool locked)
{
    setReadOnly(locked);
    // This follows setReadOnly, which resets the flags and would leave selection to the mouse
    // alone.
    if (locked)
        setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
}

void TextBoxWidget::editedByUser()
{
    if (showing_)
        return;
    QString text = toPlainText();
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    box_.takeEditedText(text.toStdString());
}

} // namespace forms
