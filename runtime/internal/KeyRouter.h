#pragma once

#include "internal/RunTimeOnly.h"

#include <QObject>

#include <cstdint>

class QKeyEvent;

namespace forms {

class Application;
class Form;

// Delivers keys in the forms' order: a form with KeyPreview gets KeyDown and
// KeyPress first, then the control with the focus. A text box's KeyPress may
// change or discard the typed character, so the run time holds the key back
// and lets the box have it only afterwards, with whatever character is left.
class KeyRouter : public QObject {
    Q_OBJECT
public:
    explicit KeyRouter(Application& app);
    ~KeyRouter() override;

    // The key codes of the forms (those of the Windows virtual keys).
    static std::int16_t keyCode(int qtKey);
    // The character a key types, or 0 when it types none.
    static std::int16_t keyAscii(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool routeKeyPress(QObject* target, QKeyEvent& event);

    Application& app_;
    bool replaying_ = false;
};

} // namespace forms
