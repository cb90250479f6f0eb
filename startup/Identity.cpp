#include "startup/Identity.h"

namespace kazami {

const char* const ScrFileName = "kazami.scr";

const char* const Identity::ModuleName = "kazami.scr";
const char* const Identity::IconResource = "icon/kazami.bmp";

} // namespace kazami
