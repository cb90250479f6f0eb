#pragma once

#include "SceneSplitter.h"

#include "runtime/Clock.h"
#include "runtime/ControlObserver.h"
#include "saver/Form1.h"

#include <QImage>
#include <QRect>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kazami::testkit {

// One tick of the show's clock: when it came and how many control changes
// had been recorded before it.
struct Tick {
    forms::Micros time = 0;
    std::size_t changesBefore = 0;
};

// One scene of the cycle, as the scene splitter found it: the change that
// opened it, the one that showed the display image and the one that hid it
// again (indexes into the recorded changes).
struct SceneSpan {
    std::size_t opened = 0;
    std::size_t shown = 0;
    std::size_t hidden = 0;
    std::string picture;
};

// The stage at one moment, with where the display image and the caption
// label stood on it, in pixels.
struct Frame {
    QImage image;
    QRect photo;
    QRect caption;
};

// A whole cycle of the show, run from start-up on the virtual clock and the
// offscreen platform until the title of the next cycle appears, with every
// control change, every tick of the show's clock and the stage as it looked
// at a few chosen moments. Tests share one recording per screen resolution.
class ShowRecording {
public:
    // Names of the frames taken during the run.
    static constexpr const char* BeforeShowFrame = "before-show";
    static constexpr const char* TitleFrame = "title";
    // The title well into its animation, on the frame it rests on.
    static constexpr const char* TitleRestingFrame = "title-resting";
    static constexpr const char* SlideStartFrame = "slide-start";
    static constexpr const char* SlideMiddleFrame = "slide-middle";
    static constexpr const char* ShotFrame = "shot";
    static constexpr const char* PoemFrame = "poem";

    // Where the scenes stand in the cycle.
    static constexpr int TitleScene = 0;
    static constexpr int FirstSlideScene = 1;
    static constexpr int FirstShotScene = 5;
    static constexpr int PoemScene = 10;
    static constexpr int SceneCount = SceneSplitter::SceneCount;
    static_assert(SceneSplitter::Cycle[TitleScene].kind == SceneKind::Title);
    static_assert(SceneSplitter::Cycle[FirstSlideScene].kind == SceneKind::Slide);
    static_assert(SceneSplitter::Cycle[FirstShotScene].kind == SceneKind::Shot);
    static_assert(SceneSplitter::Cycle[PoemScene].kind == SceneKind::Poem);
    // Pictures 1 to 4 slide; the others drop.
    static constexpr int SlidePictureCount = 4;

    // The recording on a 1024 x 768-pixel screen with the given twips per pixel.
    static const ShowRecording& at(double twipsPerPixel);

    double twipsPerPixel = 0;
    double stageWidth = 0;
    double stageHeight = 0;
    int exitStatus = -1;
    std::vector<forms::ControlChange> changes;
    std::vector<Tick> ticks;
    std::vector<SceneSpan> scenes;
    // How many changes had been recorded when Form_Load returned.
    std::size_t changesAtLoadEnd = 0;
    int timer1Events = 0;
    bool timer1EnabledAfterShow = true;
    bool nextCycleBegan = false;
    std::array<std::array<std::string, Form1::MaxPages + 1>, Form1::PictureCount + 1> capText;
    std::array<std::int16_t, Form1::PictureCount + 1> capPageCount{};
    std::map<std::string, Frame> frames;

    // The changes of one control's property within a scene, in order.
    std::vector<forms::ControlChange> during(const SceneSpan& scene, const std::string& control,
                                             forms::Property property) const;
    std::vector<std::size_t> indexesDuring(const SceneSpan& scene, const std::string& control,
                                           forms::Property property) const;
    // The ticks that came while the scene's display image was shown.
    std::vector<Tick> ticksDuring(const SceneSpan& scene) const;
    // The value a property had once the first `count` changes were made.
    double valueAfter(std::size_t count, const std::string& control, forms::Property property) const;
    std::string textAfter(std::size_t count, const std::string& control, forms::Property property) const;

private:
    explicit ShowRecording(double twipsPerPixel);
};

} // namespace kazami::testkit
