#pragma once

#include "internal/RunTimeOnly.h"

#include "KeyStroke.h"

#include <cstdint>
#include <functional>

namespace forms {

// Delivers keys in the forms' order: a form with KeyPreview gets KeyDown and
// KeyPress first, then a Cancel button clicks on Escape, and last the
// surface with the focus gets the key. A text box's KeyPress may change or
// discard the typed character, so the router holds the key back and lets
// the box have it only afterwards, with whatever character is left. It works
// on what the surfaces and the form hand it, and knows no control.
class KeyRouter {
public:
    // What the form a key press is for hands the router.
    struct FormKeys {
        bool preview = false;
        // Gives the form's KeyDown and KeyPress the key; returns the
        // character that KeyPress left.
        std::function<std::int16_t(const KeyStroke&)> previewKey;
        // Clicks the form's visible Cancel button; empty when it has none.
        std::function<void()> cancel;
        // Queues an event to run as the form's program event.
        std::function<void(std::function<void()>)> post;
    };

    // Routes one press; returns whether the surface must leave it alone now.
    static bool route(const KeyPress& press, FormKeys form);
};

} // namespace forms
