#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/PointerArguments.h"

#include <QMouseEvent>

namespace forms {

// The toolkit's pointer event in the forms' terms.
PointerArguments pointerArguments(const QMouseEvent& event);

} // namespace forms
