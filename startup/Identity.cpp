#include "startup/Identity.h"

namespace kazami {

const char* const ScrFileName = "kazami.scr";

const char* const Identity::ModuleName = ScrFileName;
const char* const Identity::IconResource = "icon/kazami.bmp";
const char* const Identity::ConfigureSwitch = "/c";

} // namespace kazami
