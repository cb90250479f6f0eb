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

// The permission for the calls that wire the run time's own workings to its
// public classes. Only a class derived from it can make one: the run time's
// workings have theirs in a header the program cannot include, and the tests
// of the run time have their own.
class RunTimeKey {
protected:
    RunTimeKey() = default;
};

} // namespace forms
