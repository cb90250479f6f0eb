#pragma once

#include "runtime/ControlObserver.h"

#include <array>
#include <map>
#include <string>

namespace kazami::testkit {

enum class SceneKind { Title, Slide, Shot, Poem };

// One scene of the show's cycle: its name in reports and the picture the
// display image holds as the scene closes (the title closes on the second
// frame of its subtitle; every other scene shows one picture throughout).
struct ShowScene {
    SceneKind kind;
    const char* name;
    const char* picture;
};

// Splits the stream of control changes into the show's scenes, keeping only
// which controls of the stage are showing, so that it can follow a show of
// any length. A scene opens with the first control shown on the stage after
// the previous scene closed, and closes when the display image, which every
// scene shows and hides last, is hidden. The tests, the frames tool, the soak
// test and the benchmark (through kazami-show-scenes) all split the show here.
class SceneSplitter {
public:
    static constexpr std::array<ShowScene, 11> Cycle = {{
        {SceneKind::Title, "title", "pictures/title2.bmp"},
        {SceneKind::Slide, "slide photo1", "pictures/photo1.bmp"},
        {SceneKind::Slide, "slide photo2", "pictures/photo2.bmp"},
        {SceneKind::Slide, "slide photo3", "pictures/photo3.bmp"},
        {SceneKind::Slide, "slide photo4", "pictures/photo4.bmp"},
        {SceneKind::Shot, "shot 1", "pictures/shot1.bmp"},
        {SceneKind::Shot, "shot 2", "pictures/shot2.bmp"},
        {SceneKind::Shot, "shot 3", "pictures/shot3.bmp"},
        {SceneKind::Shot, "shot 4", "pictures/shot4.bmp"},
        {SceneKind::Shot, "shot 5", "pictures/shot5.bmp"},
        {SceneKind::Poem, "poem", "pictures/poem.bmp"},
    }};
    static constexpr int SceneCount = static_cast<int>(Cycle.size());

    static constexpr const char* DisplayImage = "photo";
    // The window and the stage itself stay visible for the whole show.
    static constexpr std::array<const char*, 2> Backdrop = {"Form1", "Fbase"};

    // What one change did to the scenes; the poem's display image both
    // opens its scene and shows in it.
    struct Boundary {
        // The first control of a scene was shown.
        bool opened = false;
        // The display image was shown within the open scene.
        bool displayShown = false;
        // The display image was hidden: the scene is over.
        bool closed = false;
    };

    // Takes the next change and says which boundaries of a scene it makes.
    Boundary take(const forms::ControlChange& change);

    // Scenes opened so far, the one in progress included.
    int scenesOpened() const { return opened_; }
    bool inScene() const { return inScene_; }
    // The scene in progress, or the one that closed last; only once a scene has opened.
    const ShowScene& current() const { return Cycle[static_cast<std::size_t>((opened_ - 1) % SceneCount)]; }
    // Whether the scene in progress or the one that closed last ends a cycle.
    bool atCycleEnd() const { return opened_ > 0 && opened_ % SceneCount == 0; }
    // The picture last given to the display image.
    const std::string& picture() const { return picture_; }
    // How many controls of the stage are showing.
    int showingCount() const;

private:
    std::map<std::string, bool> showing_;
    std::string picture_;
    bool inScene_ = false;
    int opened_ = 0;
};

} // namespace kazami::testkit
