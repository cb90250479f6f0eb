#pragma once

#include "internal/RunTimeOnly.h"

#include <string>

namespace forms {

// Whether a C string, such as what std::getenv returns, holds anything: an
// environment variable that is set to nothing counts as not set.
bool isSet(const char* value);

// The text with each byte through std::tolower.
std::string lowerCase(std::string text);

} // namespace forms
