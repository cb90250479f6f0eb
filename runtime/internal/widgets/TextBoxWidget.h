#pragma once

#include "internal/RunTimeOnly.h"

#include <QPlainTextEdit>

#include <string>

namespace forms {

class TextBox;

// Shows a text box: plain text, wrapped at the box's width when it is
// multi-line, with Tab moving the focus rather than typing. Copied text is
// the box's text as the program gave it.
class TextBoxWidget : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBoxWidget(TextBox& box);

    void showText(const std::string& text);
    void setWrapping(bool wrap);
    void setLocked(bool locked);

protected:
    // What Copy (by key, by the context menu, or the primary selection)
    // hands out: the selected part of the box's text, with the box's own
    // line breaks.
    QMimeData* createMimeDataFromSelection() const override;

private:
    void editedByUser();

    TextBox& box_;
    bool showing_ = false;
};

} // namespace forms
