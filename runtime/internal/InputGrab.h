#pragma once

#include "internal/RunTimeOnly.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace forms {

// Holds the display's keyboard and pointer for a full-screen window while it
// is up, so that keys reach it whichever window had the focus and no other
// program takes the pointer. The pointer grab lets events over our own
// windows arrive as they would anyway, so each control still gets its own
// MouseMove. A window that is not on the screen yet cannot be grabbed; the
// grab is tried again until it is. Released when the object goes.
class InputGrab : public QObject {
    Q_OBJECT
public:
    explicit InputGrab(QWidget& window);
    ~InputGrab() override;

    bool holdsKeyboard() const { return keyboard_; }
    bool holdsPointer() const { return pointer_; }

    static constexpr int RetryIntervalMs = 20;
    static constexpr int MaximumAttempts = 100;

private:
    void tryGrab();

    QPointer<QWidget> window_;
    QTimer retry_;
    int attempts_ = 0;
    bool keyboard_ = false;
    bool pointer_ = false;
};

} // namespace forms
