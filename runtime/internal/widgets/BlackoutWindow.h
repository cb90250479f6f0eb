#pragma once

#include "internal/RunTimeOnly.h"

#include "KeyStroke.h"

#include <QWidget>

#include <functional>

class QKeyEvent;
class QScreen;

namespace forms {

class XConnections;

// Covers a screen other than the one a full-screen form is on with black.
// It belongs to the run time, not to the program: the pointer moving over it,
// keys typed into it and requests to close it go out to whoever made it,
// who hands them to the form, so that input on any screen acts as input on
// the form.
class BlackoutWindow : public QWidget {
    Q_OBJECT
public:
    // Its title is written over `connections` as well, which outlive it.
    BlackoutWindow(QScreen* screen, const QString& title, const XConnections* connections);

    void setTopmost(bool topmost);

    // The pointer's place on the whole desktop, with the buttons and keys held.
    std::function<void(const QMouseEvent& event)> onPointerMove;
    KeyPressed onKeyPress;
    std::function<void()> onCloseRequested;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace forms
