#pragma once

namespace forms {

// The permission to make a call: a function that takes a PassKey can be
// called only by the classes that can make one, its holders. Up to three
// holders are named; a place left void names nobody.
template <class Holder, class Second = void, class Third = void>
class PassKey {
    friend Holder;
    friend Second;
    friend Third;
    PassKey() = default;
};

} // namespace forms
