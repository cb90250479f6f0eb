#pragma once

#include <QPlainTextEdit>

#include <string>

namespace forms {

class TextBox;

// Shows a text box: plain text, wrapped at the box's width when it is
// multi-line, with Tab moving the focus rather than typing.
class TextBoxWidget : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBoxWidget(TextBox& box);

    void showText(const std::string& text);
    void setWrapping(bool wrap);
    void setLocked(bool locked);

private:
    void editedByUser();

    TextBox& box_;
    bool showing_ = false;
};

} // namespace forms
