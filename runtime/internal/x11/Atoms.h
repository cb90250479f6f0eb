#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

struct xcb_connection_t;

namespace forms {

// The X wing's one look-up of atoms by their names.
class Atoms {
public:
    // The atoms of `names` on the connection, in their order, made where the
    // server has none yet: every name is asked for before the first answer
    // is read, so that all of them cost one round trip. XCB_ATOM_NONE for a
    // name that the server did not answer.
    static std::vector<std::uint32_t> of(xcb_connection_t* connection, std::initializer_list<const char*> names);
};

} // namespace forms
