/*
 * Judges from a screenshot whether the show alone is on a desktop's first output. The output is
 * split into a centred stage and the four bands around it: the bands must be dark except near the
 * pointer, and the stage must be lit for the show to count as visible. Nothing here waits, so
 * callers poll with fresh screenshots.
 */
#include "ShowOnScreen.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kazami::e2e {
namespace {

constexpr int StageWidth = 640;
constexpr int StageHeight = 480;
// A box that holds the pointer's image, wherever its hot spot.
constexpr int PointerBox = 32;

} // namespace

PixelRect stageOn(const PixelRect& output)
{
    // On a 1920x1080 output at 0,0 the stage runs from 640,300 to 1280,780.
    return {output.x + (output.width - StageWidth) / 2, output.y + (output.height - StageHeight) / 2, StageWidth,
            StageHeight};
}

bool darkAroundTheStage(const Desktop& desktop, const Snapshot& shot, PixelPoint pointerAt)
{
    if (shot.empty())
        return false;
    const PixelRect& output = desktop.outputs().front();
    const PixelRect stage = stageOn(output);
    const PixelRect around[] = {{output.x, output.y, output.width, stage.y - output.y},
                                {output.x, stage.bottom(), output.width, output.bottom() - stage.bottom()},
                                {output.x, stage.y, stage.x - output.x, stage.height},
                                {stage.right(), stage.y, output.right() - stage.right(), stage.height}};
    // A pointer at 100,100 gets a box from 84 to 148 on both axes.
    const PixelRect pointer{pointerAt.x - PointerBox / 2, pointerAt.y - PointerBox / 2, 2 * PointerBox, 2 * PointerBox};
    // The bounds enclose all lit pixels of the band, so one lit spot away from the pointer
    // stretches them past its box and the band fails.
    const auto litOutsidePointer = [&](const PixelRect& band) {
        const std::optional<PixelRect> lit = shot.litBounds(band);
        return lit
            && !(lit->x >= pointer.x && lit->y >= pointer.y && lit->right() <= pointer.right()
                 && lit->bottom() <= pointer.bottom());
    };
    return std::none_of(std::begin(around), std::end(around), litOutsidePointer);
}

bool showsTheSaver(const Desktop& desktop, const Snapshot& shot, PixelPoint pointerAt)
{
    return darkAroundTheStage(desktop, shot, pointerAt)
        && shot.litBounds(stageOn(desktop.outputs().front())).has_value();
}

std::string describeScreen(const Desktop& desktop, const Snapshot& shot)
{
    if (shot.empty())
        return "no screenshot";
    const auto text = [](const std::optional<PixelRect>& r) {
        return r ? std::to_string(r->width) + "x" + std::to_string(r->height) + "+" + std::to_string(r->x) + "+"
                + std::to_string(r->y)
                 : std::string("nothing");
    };
    const PixelRect& output = desktop.outputs().front();
    return "lit in the stage " + text(shot.litBounds(stageOn(output))) + ", on the whole output "
        + text(shot.litBounds(output));
}

size_t linesIn(const std::string& path)
{
    std::ifstream file(path);
    // Counts newlines, so a last line without one is left out; a file that cannot be opened gives
    // 0.
    return size_t(std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
}

} // namespace kazami::e2e
