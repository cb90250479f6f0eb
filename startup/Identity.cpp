#include "startup/Identity.h"

#include "runtime/Resources.h"

namespace kazami {

const char* const ScrFileName = "kazami.scr";

const char* const Identity::ModuleName = "kazami.scr";
const char* const Identity::IconResource = "icon/kazami.bmp";

namespace {
constexpr const char* DescriptionResource = "module-description.txt";
constexpr const char* ScreenSaverMark = "SCRNSAVE:";
} // namespace

std::string Identity::ModuleDescription()
{
    const std::vector<std::string> lines = forms::LoadLines(DescriptionResource);
    return lines.empty() ? std::string() : lines.front();
}

std::string Identity::DisplayName()
{
    const std::string description = ModuleDescription();
    const std::string mark = ScreenSaverMark;
    return description.rfind(mark, 0) == 0 ? description.substr(mark.size()) : description;
}

} // namespace kazami
