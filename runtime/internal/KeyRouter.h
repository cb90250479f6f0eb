#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/KeyStroke.h"

#include <QObject>

#include <cstdint>

class QKeyEvent;

namespace forms {

class Form;

// Delivers keys in the forms' order: a form with KeyPreview gets KeyDown and
// KeyPress first, then the control with the focus. A text box's KeyPress may
// change or discard the typed character, so the run time holds the key back
// and lets the box have it only afterwards, with whatever character is left.
class KeyRouter : public QObject {
    Q_OBJECT
public:
    KeyRouter();
    ~KeyRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldPress;

    bool routeKeyPress(QObject* target, QKeyEvent& event);

    bool replaying_ = false;
};

} // namespace forms
