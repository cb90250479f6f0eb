#pragma once

#include <string>
#include <vector>

namespace forms {

// The lines of an embedded UTF-8 text, for example "captions/caption-1-1.txt".
// The file's final line break ends its last line and adds no empty line.
std::vector<std::string> LoadLines(const std::string& resourceName);

} // namespace forms
