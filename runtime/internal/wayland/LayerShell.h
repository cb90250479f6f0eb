#pragma once

// The layer shell's client code. Its request for a layer surface has an
// argument named `namespace`, a keyword in C++, which the generated header
// uses as a parameter name: the name is changed for this include only (it
// is never on the wire). The client library's own header comes first, so
// that the change reaches nothing else.
#include <wayland-client.h>

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
