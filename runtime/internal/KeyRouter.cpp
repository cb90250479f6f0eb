/*
 * Decides at once whether the surface must leave a press alone, and queues the preview, the Cancel
 * click and the held-back character as one event, in that order.
 */
#include "internal/KeyRouter.h"

#include <utility>

namespace forms {

bool KeyRouter::route(const KeyPress& press, FormKeys form)
{
    const KeyStroke stroke = press.stroke;
    const bool holdBack = press.type && stroke.keyAscii != 0;
    std::function<void()> cancel = stroke.keyCode == KeyEscape ? std::move(form.cancel) : nullptr;
    if (!form.preview && !holdBack && !cancel)
        return false;
    // Worked out before cancel is moved into the event.
    const bool taken = holdBack || cancel;
    form.post(
        [stroke, holdBack, previewKey = std::move(form.previewKey), cancel = std::move(cancel), type = press.type] {
            const std::int16_t ascii = previewKey(stroke);
            if (cancel)
                cancel();
            if (holdBack && ascii != 0)
                type(ascii);
        });
    return taken;
}

} // namespace forms
