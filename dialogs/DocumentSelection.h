#pragma once

#include <cstdint>

namespace kazami {

// The values the about dialog stores in docSel.
constexpr std::int16_t IntroductionDocument = 0;
constexpr std::int16_t CopyrightDocument = 1;

// Which document the text viewer shows: the about dialog stores one of the
// values above before it opens the viewer, and the viewer treats every value
// other than IntroductionDocument as the copyright statement.
extern std::int16_t docSel;

} // namespace kazami
