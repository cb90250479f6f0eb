/*
 * Checks the course of one cycle at 15 twips to the pixel: how it starts, which scenes follow,
 * what the captions say and when the stage is empty. The tests share one recording and mostly
 * compare positions in its list of changes, so that before and after are questions of index; the
 * clock matters only for the first tick. The last test leaves the list aside and examines the
 * caption table that the captions are compared with.
 */
#include "ShowRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using forms::Property;
using kazami::Form1;
using kazami::testkit::ShowRecording;

constexpr double StandardTwips = 15;
// Can be compared exactly because the recording runs on a virtual clock.
constexpr forms::Micros FirstTimerTick = 100 * forms::MicrosPerMilli;

const ShowRecording& show() { return ShowRecording::at(StandardTwips); }

// Form1 and Fbase are left out, so that their own Visible changes count neither as something put
// on the stage nor as something that must be hidden again. Any other name counts, which lets a
// control shown by mistake be noticed.
bool isStageControl(const std::string& name) { return name != "Form1" && name != "Fbase"; }

TEST(ShowCycle, StartsOnceWithTheFirstTimerTickAfterLoad)
{
    const ShowRecording& r = show();
    EXPECT_EQ(r.exitStatus, 0);
    ASSERT_GT(r.changesAtLoadEnd, 0u);
    // changesAtLoadEnd is the length of the list when the load handler returned, so it is also the
    // index of the first change after the load.
    for (std::size_t i = 0; i < r.changesAtLoadEnd; ++i) {
        const forms::ControlChange& c = r.changes[i];
        EXPECT_FALSE(c.property == Property::Visible && c.number != 0) << c.control << " shown before the load ended";
    }

    // The window shows at once; the first thing on the stage, the title, comes with Timer1's tick.
    const auto firstShown =
        std::find_if(r.changes.begin() + r.changesAtLoadEnd, r.changes.end(),
                     [](const forms::ControlChange& c) { return c.property == Property::Visible && c.number != 0; });
    ASSERT_NE(firstShown, r.changes.end());
    EXPECT_EQ(firstShown->control, "Form1");
    const auto firstOnStage = std::find_if(firstShown, r.changes.end(), [](const forms::ControlChange& c) {
        return isStageControl(c.control) && c.property == Property::Visible && c.number != 0;
    });
    ASSERT_NE(firstOnStage, r.changes.end());
    EXPECT_EQ(firstOnStage->control, "title");
    EXPECT_EQ(firstOnStage->time, FirstTimerTick);

    EXPECT_EQ(r.timer1Events, 1);
    // The flag is refreshed at each tick of Timer2, so it tells how Timer1 stood at the last of
    // them, not during its own event.
    EXPECT_FALSE(r.timer1EnabledAfterShow);
}

TEST(ShowCycle, RunsTheElevenScenesInOrderAndBeginsAgain)
{
    const ShowRecording& r = show();
    // A scene goes by the picture loaded before it shows. The title scene therefore counts as
    // title2, although title3 is drawn in it later.
    const std::vector<std::string> expected = {
        "pictures/title2.bmp", "pictures/photo1.bmp", "pictures/photo2.bmp", "pictures/photo3.bmp",
        "pictures/photo4.bmp", "pictures/shot1.bmp",  "pictures/shot2.bmp",  "pictures/shot3.bmp",
        "pictures/shot4.bmp",  "pictures/shot5.bmp",  "pictures/poem.bmp",
    };
    std::vector<std::string> shown;
    for (const auto& scene : r.scenes)
        shown.push_back(scene.picture);
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(r.scenes.size(), expected.size());
    // hidden stays 0 until the scene closes, so a scene left open fails this comparison too.
    for (const auto& scene : r.scenes)
        EXPECT_GT(scene.hidden, scene.shown) << scene.picture << " never hidden";

    // The run ended on purpose as the next cycle's title appeared, after the poem.
    ASSERT_TRUE(r.nextCycleBegan);
    const forms::ControlChange& last = r.changes.back();
    EXPECT_EQ(last.control, "title");
    EXPECT_EQ(last.property, Property::Visible);
    // The last index lies beyond the poem's hiding, so the poem had left before the title came
    // back.
    EXPECT_GT(r.changes.size() - 1, r.scenes.back().hidden);
}

TEST(ShowCycle, EachPhotographShowsItsOwnCaptionPagesInItsColour)
{
    const ShowRecording& r = show();
    ASSERT_EQ(r.scenes.size(), static_cast<std::size_t>(ShowRecording::SceneCount));
    for (int k = 1; k <= Form1::PictureCount; ++k) {
        SCOPED_TRACE("picture " + std::to_string(k));
        // One formula serves slides and shots, which holds only while the shots follow the slides
        // directly.
        const auto& scene = r.scenes[ShowRecording::FirstSlideScene + k - 1];
        const bool slides = k <= ShowRecording::SlidePictureCount;
        EXPECT_EQ(r.valueAfter(scene.shown, "bun", Property::ForeColor), double(slides ? forms::Green : forms::Red));

        // Page 1 is set before the picture shows and would be missed by during(), so it is read
        // from the state at that point. The later pages are changes within the scene.
        std::vector<std::string> pages = {r.textAfter(scene.shown, "bun", Property::Caption)};
        for (const auto& c : r.during(scene, "bun", Property::Caption))
            pages.push_back(c.text);
        const int count = slides ? r.capPageCount[k] : 1;
        std::vector<std::string> expected;
        for (int j = 1; j <= count; ++j)
            expected.push_back(r.capText[k][j]);
        EXPECT_EQ(pages, expected);
    }
}

TEST(ShowCycle, EverySceneLeavesTheStageEmpty)
{
    const ShowRecording& r = show();
    const std::set<std::string> shownControls = {"photo", "bun", "title"};
    std::set<std::string> visible;
    std::vector<std::size_t> emptied;
    for (std::size_t i = r.changesAtLoadEnd; i < r.changes.size(); ++i) {
        const forms::ControlChange& c = r.changes[i];
        if (c.property != Property::Visible || !isStageControl(c.control))
            continue;
        if (c.number != 0) {
            EXPECT_TRUE(shownControls.count(c.control)) << c.control << " is a store and was shown";
            // The set holds what is visible now. If photo and bun are shown and bun is hidden
            // first, photo remains and nothing is noted; hiding photo then empties the set and
            // notes that index. Hiding a control that is not in the set notes nothing, as erase
            // returns 0.
            visible.insert(c.control);
        } else if (visible.erase(c.control) && visible.empty()) {
            emptied.push_back(i);
        }
    }
    std::vector<std::size_t> sceneEnds;
    for (const auto& scene : r.scenes)
        sceneEnds.push_back(scene.hidden);
    // Equality means that the stage empties once for each scene, exactly at the hiding of its
    // photo, and at no moment within a scene.
    EXPECT_EQ(emptied, sceneEnds);
    for (const auto& scene : r.scenes) {
        // The + 1 takes in the hiding change itself, as valueAfter stops short of the index it is
        // given.
        EXPECT_EQ(r.valueAfter(scene.hidden + 1, "photo", Property::Visible), 0) << scene.picture;
        EXPECT_EQ(r.valueAfter(scene.hidden + 1, "bun", Property::Visible), 0) << scene.picture;
    }
}

TEST(CaptionTable, HoldsTheLaidOutPagesAfterLoad)
{
    const ShowRecording& r = show();
    const std::int16_t pageCounts[Form1::PictureCount] = {2, 2, 3, 3, 1, 1, 1, 1, 1};
    // Lines of each page, empty lines included, pictures 1 to 9 in order.
    const int lineCounts[] = {8, 6, 6, 7, 7, 6, 6, 8, 7, 6, 6, 8, 8, 8, 8};
    // Runs over the existing pages only: the page counts add up to 15, the number of entries in
    // lineCounts.
    int page = 0;
    for (int k = 1; k <= Form1::PictureCount; ++k) {
        EXPECT_EQ(r.capPageCount[k], pageCounts[k - 1]) << "picture " << k;
        for (int j = 1; j <= Form1::MaxPages; ++j) {
            const std::string& text = r.capText[k][j];
            SCOPED_TRACE("picture " + std::to_string(k) + " page " + std::to_string(j));
            if (j > r.capPageCount[k]) {
                EXPECT_EQ(text, "");
                continue;
            }
            // Page 1 opens with one empty line, a continuation page with two.
            const std::string opening(j == 1 ? 1 : 2, '\r');
            EXPECT_EQ(text.substr(0, opening.size()), opening);
            // The character after the opening must be text, so the number of empty lines is exact
            // and not a minimum.
            EXPECT_NE(text[opening.size()], '\r');
            EXPECT_EQ(text.find('\n'), std::string::npos);
            EXPECT_NE(text.back(), '\r');
            // The last line has no return after it, hence the + 1: eight lines hold seven returns.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\r') + 1, lineCounts[page++]);
            if (j == 1 && k <= ShowRecording::SlidePictureCount) {
                // Compares from just after the single opening return. The length is taken from the
                // string because the bracket may occupy several bytes.
                EXPECT_EQ(text.compare(1, std::string("【").size(), "【"), 0);
            }
        }
    }
}

} // namespace
