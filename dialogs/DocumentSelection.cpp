#include "dialogs/DocumentSelection.h"

namespace kazami {

std::int16_t docSel = 0;

} // namespace kazami
