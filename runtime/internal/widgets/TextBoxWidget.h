#pragma once

#include "internal/RunTimeOnly.h"

#include "KeyStroke.h"
#include "TextBoxLook.h"

#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace forms {

// Shows a text box: plain text, wrapped at the box's width when it is
// multi-line, with Tab moving the focus rather than typing. Copied text is
// the box's text as the program gave it.
class TextBoxWidget : public QPlainTextEdit {
    Q_OBJECT
public:
    TextBoxWidget();

    // Applies what differs from the look shown before; a new widget shows
    // the default look.
    void showLook(const TextBoxLook& look);
    void showText(const std::string& text);

    // The text as the user's editing left it, with the box's line breaks.
    std::function<void(const std::string&)> onEdited;
    // Every key press, before the box types it.
    KeyPressed onKeyPress;

protected:
    bool event(QEvent* event) override;
    // What Copy (by key, by the context menu, or the primary selection)
    // hands out: the selected part of the box's text, with the box's own
    // line breaks.
    QMimeData* createMimeDataFromSelection() const override;

private:
    void applyLook(const TextBoxLook& look, bool whole);
    void setWrapping(bool wrap);
    void setLocked(bool locked);
    void editedByUser();

    TextBoxLook look_;
    bool showing_ = false;
    // A press handed back after its KeyPress is typed without being reported again.
    bool replaying_ = false;
};

} // namespace forms
