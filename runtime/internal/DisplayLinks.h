#pragma once

#include "internal/RunTimeOnly.h"

namespace forms {

class DisplayWatch;
class HostWindow;
class XConnections;

// What the start-up opened on the display, for the forms' windows: the
// program's connections to an X server, the host's window that the show is
// drawn into, and the watch of the display's life. The start-up owns each of
// them for the whole run and lends them here; each is null where the run has
// none (another window system, a show in a window of its own, a test that
// does without the X server).
//
// A forms program has one application and one set of forms, and its own code
// makes them wherever it likes (a picture box in a form's Load), with nothing
// of the start-up at hand: so the links are lent once for the whole process.
// Each form-level object (a form's surface and its cover, a picture box's
// drawing) reads them as it is made and hands on what it needs; everything
// below those objects, the X wing's requests and watches first, is given its
// connections as an argument.
struct DisplayLinks {
    XConnections* x11 = nullptr;
    HostWindow* host = nullptr;
    const DisplayWatch* watch = nullptr;

    // The links lent to the forms; all null while none are.
    static const DisplayLinks& forForms();

    class Lending;
};

// Lends the links to the forms for as long as it lives: the start-up lends
// what it opened, a test what it made itself. The links lent before come
// back when it goes.
class DisplayLinks::Lending {
public:
    explicit Lending(const DisplayLinks& links);
    ~Lending();
    Lending(const Lending&) = delete;
    Lending& operator=(const Lending&) = delete;

private:
    const DisplayLinks* before_ = nullptr;
    DisplayLinks links_;
};

} // namespace forms
