#pragma once

#include "internal/RunTimeOnly.h"

namespace forms {

// A widget whose pixels the X server may show instead of the toolkit: while
// it does, the widget stays in place for the pointer but draws nothing.
class DrawnByServer {
public:
    virtual void setShownOnServer(bool onServer) = 0;

protected:
    ~DrawnByServer() = default;
};

} // namespace forms
