/*
 * Checks the show recorded on the standard display against figures worked out by hand: positions,
 * step sizes, tick counts and waits of the title, slide, shot and poem scenes. Each test takes the
 * recording from show(), picks a scene's span and queries it in two ways. valueAfter gives a
 * property as it stood after a given change, while during and indexesDuring give the changes made
 * within the scene. Ticks and changes are separate lists, joined by the changesBefore of each
 * tick, which lets ticksBetween count the waits between two steps.
 */
#include "ShowRecording.h"
#include "Stage.h"

#include <gtest/gtest.h>

namespace {

using forms::Micros;
using forms::Property;
using kazami::testkit::SceneSpan;
using kazami::testkit::ShowRecording;
using kazami::testkit::Tick;

// The worked figures hold on the standard display: a 9600 x 7200-twip stage.
constexpr double StandardTwips = kazami::testkit::TwipsPerPixel;
constexpr double StageWidth = kazami::testkit::StageWidthTwips;
constexpr double StageHeight = kazami::testkit::StageHeightTwips;
constexpr Micros Millis = forms::MicrosPerMilli;
constexpr Micros ClockInterval = 100 * Millis;

const ShowRecording& show() { return ShowRecording::at(StandardTwips); }

// Every tick in the list comes one clock interval after the one before.
void expectEvenTicks(const std::vector<Tick>& ticks, Micros interval)
{
    // A list of no ticks or one passes, so callers check the number of ticks separately. A failed
    // ASSERT leaves this helper only, not the test that called it.
    for (std::size_t i = 1; i < ticks.size(); ++i)
        ASSERT_EQ(ticks[i].time - ticks[i - 1].time, interval) << "tick " << i;
}

// How many ticks came between two recorded changes.
std::size_t ticksBetween(const ShowRecording& r, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    // The lower bound is exclusive and the upper inclusive, because changesBefore is a count and
    // from and to are indexes. Between changes 7 and 8 a tick has changes 0 to 7 behind it, so its
    // changesBefore is 8 and it counts.
    for (const Tick& tick : r.ticks)
        count += tick.changesBefore > from && tick.changesBefore <= to;
    return count;
}

TEST(TitleScene, CentresTheBlockAndAnimatesTwoHundredTicks)
{
    const ShowRecording& r = show();
    ASSERT_EQ(r.stageWidth, StageWidth);
    ASSERT_EQ(r.stageHeight, StageHeight);
    const SceneSpan& scene = r.scenes.at(ShowRecording::TitleScene);
    // The title is 512 x 41 pixels and the picture below it 343 x 58. Left is (9600 - 7680) / 2 =
    // 960 and (9600 - 5145) / 2 = 2227.5. The block is 99 rows or 1485 twips high, so its top is
    // (7200 - 1485) / 2 = 2857.5, and the picture follows 615 twips lower at 3472.5.
    EXPECT_EQ(r.valueAfter(scene.shown, "title", Property::Left), 960);
    EXPECT_EQ(r.valueAfter(scene.shown, "title", Property::Top), 2857.5);
    EXPECT_EQ(r.valueAfter(scene.shown, "photo", Property::Left), 2227.5);
    EXPECT_EQ(r.valueAfter(scene.shown, "photo", Property::Top), 3472.5);
    for (const char* control : {"title", "photo"}) {
        EXPECT_TRUE(r.during(scene, control, Property::Left).empty()) << control;
        EXPECT_TRUE(r.during(scene, control, Property::Top).empty()) << control;
    }

    // 50 passes of frames 1, 2, 3, 2, each held for one tick of the unrestarted clock.
    const std::vector<std::size_t> frames = r.indexesDuring(scene, "photo", Property::Picture);
    ASSERT_EQ(frames.size(), 200u);
    const char* const pass[] = {"pictures/title1.bmp", "pictures/title2.bmp", "pictures/title3.bmp",
                                "pictures/title2.bmp"};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(r.changes[frames[i]].text, pass[i % 4]) << "frame " << i;
        // The last frame has no successor, so its hold is measured up to the change that hides the
        // scene.
        const std::size_t heldUntil = i + 1 < frames.size() ? frames[i + 1] : scene.hidden;
        ASSERT_EQ(ticksBetween(r, frames[i], heldUntil), 1u) << "frame " << i;
    }
    const std::vector<Tick> ticks = r.ticksDuring(scene);
    EXPECT_EQ(ticks.size(), 200u);
    expectEvenTicks(ticks, ClockInterval);
}

// The number of positions is (9600 + width) / 15 + 1, as both ends count: for picture 1, 14280 /
// 15 + 1 = 953. Picture 4 meets no tie: a quarter of its 15405 twips ends at x = -1953.75, so page
// 2 first shows at the next position, -1950.
struct SlideCase {
    int k;
    double width;
    std::size_t positions;
    // The positions at which pages 2 and 3 first show (0: no such page).
    double page2At;
    double page3At;
};

// Widths are the photographs' pixel widths times 15; page changes follow the
// rule with ties to even (picture 1 still shows page 1 at x = 2460, exactly
// half-way; picture 3 still page 1 at x = -2145, a quarter of the way).
const SlideCase SlideCases[] = {
    {1, 4680, 953, 2475, 0},
    {2, 6090, 1047, 1770, 0},
    {3, 6060, 1045, -2130, 5685},
    {4, 5805, 1028, -1950, 5760},
};

TEST(SlideScene, StepsOnePixelPerThirtyMillisecondTickAcrossTheStage)
{
    const ShowRecording& r = show();
    constexpr Micros SlideTick = 30 * Millis;
    for (const SlideCase& c : SlideCases) {
        SCOPED_TRACE("picture " + std::to_string(c.k));
        // Pictures are numbered from 1, so picture 1 is the scene at FirstSlideScene itself.
        const SceneSpan& scene = r.scenes.at(ShowRecording::FirstSlideScene + c.k - 1);
        EXPECT_EQ(r.valueAfter(scene.shown, "photo", Property::Width), c.width);
        EXPECT_EQ(r.valueAfter(scene.shown, "photo", Property::Left), -c.width);

        const std::vector<std::size_t> moves = r.indexesDuring(scene, "photo", Property::Left);
        // Must stop the test on failure, since front() and back() below need a list that is not
        // empty.
        ASSERT_EQ(moves.size(), c.positions);
        EXPECT_TRUE(r.during(scene, "photo", Property::Top).empty());
        // The first position is where the photograph already lay, wholly left of the stage.
        EXPECT_EQ(r.changes[moves.front()].number, -c.width);
        EXPECT_EQ(r.changes[moves.back()].number, StageWidth);
        EXPECT_EQ(r.changes[moves.front()].time - r.changes[scene.shown].time, SlideTick);
        for (std::size_t i = 1; i < moves.size(); ++i) {
            const forms::ControlChange& move = r.changes[moves[i]];
            const forms::ControlChange& before = r.changes[moves[i - 1]];
            ASSERT_EQ(move.number - before.number, StandardTwips) << "position " << i;
            ASSERT_EQ(move.time - before.time, SlideTick) << "position " << i;
            ASSERT_EQ(ticksBetween(r, moves[i - 1], moves[i]), 1u) << "position " << i;
        }
        // One tick comes before each position, the first included, so equal counts leave no tick
        // over between the last position and the end of the scene.
        EXPECT_EQ(r.ticksDuring(scene).size(), c.positions);
    }
}

TEST(SlideScene, TurnsCaptionPagesByTheRuleWithoutMovingTheLabel)
{
    const ShowRecording& r = show();
    for (const SlideCase& c : SlideCases) {
        SCOPED_TRACE("picture " + std::to_string(c.k));
        const SceneSpan& scene = r.scenes.at(ShowRecording::FirstSlideScene + c.k - 1);
        // Collects where the photograph lay at each change of caption. Comparing whole lists
        // checks the number of turns as well as their places; page 1 is absent because the label
        // already holds it when the scene is shown.
        std::vector<double> turnedAt;
        for (const std::size_t i : r.indexesDuring(scene, "bun", Property::Caption))
            turnedAt.push_back(r.valueAfter(i, "photo", Property::Left));
        std::vector<double> expected = {c.page2At};
        if (c.page3At != 0)
            expected.push_back(c.page3At);
        EXPECT_EQ(turnedAt, expected);
        EXPECT_TRUE(r.during(scene, "bun", Property::Left).empty());
        EXPECT_TRUE(r.during(scene, "bun", Property::Top).empty());
        const auto shownOrHidden = r.during(scene, "bun", Property::Visible);
        ASSERT_EQ(shownOrHidden.size(), 1u);
        EXPECT_EQ(shownOrHidden.front().number, 0) << "hidden only at the end";
    }
}

TEST(ShotScene, DropsInSixPositionsOntoTheCentreLineAndHoldsFor151Ticks)
{
    const ShowRecording& r = show();
    constexpr double DropStep = StageHeight / 10;
    constexpr std::size_t DropPositions = 6;
    constexpr std::size_t HoldTicks = 151;
    for (int k = ShowRecording::SlidePictureCount + 1; k <= kazami::Form1::PictureCount; ++k) {
        SCOPED_TRACE("picture " + std::to_string(k));
        // The first shot has k = SlidePictureCount + 1, which gives an offset of 0 from
        // FirstShotScene.
        const SceneSpan& scene = r.scenes.at(ShowRecording::FirstShotScene + k - ShowRecording::SlidePictureCount - 1);
        const double h = r.valueAfter(scene.shown, "photo", Property::Height);
        const double L = r.valueAfter(scene.shown, "photo", Property::Left);
        EXPECT_EQ(r.valueAfter(scene.shown, "photo", Property::Top), -h);
        EXPECT_EQ(r.valueAfter(scene.shown, "bun", Property::Top), StageHeight / 2);

        const std::vector<std::size_t> drops = r.indexesDuring(scene, "photo", Property::Top);
        ASSERT_EQ(drops.size(), DropPositions);
        for (std::size_t i = 0; i < drops.size(); ++i) {
            // DropStep is 720 twips, so the positions run from -h to -h + 5 * 720 = -h + 3600,
            // where the bottom edge meets the centre line.
            EXPECT_EQ(r.changes[drops[i]].number, -h + DropStep * i) << "position " << i;
            EXPECT_EQ(r.changes[drops[i]].time, r.changes[scene.shown].time) << "no wait before position " << i;
            EXPECT_EQ(r.valueAfter(drops[i], "photo", Property::Left), L);
        }
        EXPECT_EQ(r.changes[drops.back()].number + h, StageHeight / 2);
        // Left may be written again with the same value; only a sideways move fails.
        for (const auto& move : r.during(scene, "photo", Property::Left))
            EXPECT_EQ(move.number, L);

        // The drop takes no ticks, so all the ticks of the scene belong to the hold: 151 of 100
        // ms, or 15.1 seconds.
        const std::vector<Tick> hold = r.ticksDuring(scene);
        EXPECT_EQ(hold.size(), HoldTicks);
        expectEvenTicks(hold, ClockInterval);
        EXPECT_EQ(r.changes[scene.hidden].time - r.changes[drops.back()].time, Micros(HoldTicks) * ClockInterval);
        EXPECT_TRUE(r.during(scene, "bun", Property::Caption).empty()) << "page 1 throughout";
    }
}

TEST(PoemScene, RisesTo10800AboveTheStageTopAndHoldsFor101Ticks)
{
    const ShowRecording& r = show();
    constexpr Micros ScrollTick = 50 * Millis;
    // From 7200 down to -10800 is 18000 twips, or 1200 steps of 15, and the starting position
    // makes 1201. The end is where 280 rows of the 1000-row picture remain: -15000 + 280 * 15 =
    // -10800.
    constexpr std::size_t Positions = 1201;
    constexpr std::size_t HoldTicks = 101;
    const SceneSpan& scene = r.scenes.at(ShowRecording::PoemScene);
    EXPECT_EQ(r.valueAfter(scene.shown, "photo", Property::Left), 2392.5);
    EXPECT_EQ(r.valueAfter(scene.shown, "photo", Property::Top), StageHeight);

    const std::vector<std::size_t> moves = r.indexesDuring(scene, "photo", Property::Top);
    ASSERT_EQ(moves.size(), Positions);
    EXPECT_EQ(r.changes[moves.front()].number, StageHeight);
    EXPECT_EQ(r.changes[moves.back()].number, -10800);
    EXPECT_EQ(r.changes[moves.front()].time - r.changes[scene.shown].time, ScrollTick);
    for (std::size_t i = 1; i < moves.size(); ++i) {
        ASSERT_EQ(r.changes[moves[i]].number - r.changes[moves[i - 1]].number, -StandardTwips) << i;
        ASSERT_EQ(r.changes[moves[i]].time - r.changes[moves[i - 1]].time, ScrollTick) << i;
    }
    for (const auto& move : r.during(scene, "photo", Property::Left))
        EXPECT_EQ(move.number, 2392.5);

    // The scene has 1201 scroll ticks of 50 ms and then 101 hold ticks of 100 ms, so its ticks are
    // not evenly spaced as a whole and the two parts are checked apart.
    EXPECT_EQ(r.ticksDuring(scene).size(), Positions + HoldTicks);
    EXPECT_EQ(ticksBetween(r, moves.back(), scene.hidden), HoldTicks);
    EXPECT_EQ(r.changes[scene.hidden].time - r.changes[moves.back()].time, Micros(HoldTicks) * ClockInterval);
}

} // namespace
