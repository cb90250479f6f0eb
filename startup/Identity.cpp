#include "startup/Identity.h"

namespace kazami {

const char* const ScrFileName = "kazami.scr";

const char* const Identity::ModuleName = ScrFileName;
const char* const Identity::IconResource = "icon/kazami.bmp";
const char* const Identity::ConfigureSwitch = "/c";
const char* const Identity::HackName = "kazami";
// The build takes both from the project and from the module description.
const char* const Identity::DisplayName = KAZAMI_DISPLAY_NAME;
const char* const Identity::Version = KAZAMI_VERSION;

} // namespace kazami
