/*
 * Tests C strings for content, null included, and lowers text byte by byte.
 */
#include "internal/Strings.h"

#include <algorithm>
#include <cctype>

namespace forms {

bool isSet(const char* value) { return value && *value; }

std::string lowerCase(std::string text)
{
    // Taking unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace forms
