/*
 * Checks the layout of the scenes as relations between sizes and positions instead of fixed twip
 * figures, so that the same tests hold at 15 and at 12 twips to the pixel. The fixture fetches the
 * recording for its parameter; at() reads a property as it stood when a scene was shown, and
 * during() supplies the moves that follow. Centring is written as twice the left edge plus the
 * width equal to the stage width, and likewise for heights.
 */
#include "ShowRecording.h"
#include "Stage.h"

#include <gtest/gtest.h>

namespace {

using forms::Property;
using kazami::testkit::SceneSpan;
using kazami::testkit::ShowRecording;
using kazami::testkit::StageHeight;
using kazami::testkit::StageWidth;

constexpr int PoemRowsLeftInView = 280;

// The scene number is an index into the recording's scenes, and the sizes are multiplied by the
// twips per pixel before they are compared: a width of 343 is 5145 twips at 15 and 4116 at 12.
struct PictureSize {
    int scene;
    int width;
    int height;
};

// The pictures each scene puts into the display image, in pixels.
const PictureSize ScenePictures[] = {
    {0, 343, 58},  {1, 312, 221}, {2, 406, 217}, {3, 404, 262}, {4, 387, 270},   {5, 320, 209},
    {6, 470, 152}, {7, 440, 143}, {8, 195, 236}, {9, 407, 145}, {10, 321, 1000},
};

// The scenes read every size at run time, so the stage looks the same on a
// display with another number of twips to the pixel.
class SceneGeometry : public ::testing::TestWithParam<double> {
protected:
    // The recording must stay declared before W and H, which are initialised from it. GetParam()
    // can be used here because gtest sets the parameter before it makes the fixture.
    const ShowRecording& r = ShowRecording::at(GetParam());
    const double tpp = GetParam();
    const double W = r.stageWidth;
    const double H = r.stageHeight;

    double at(const SceneSpan& scene, const char* control, Property property) const
    {
        return r.valueAfter(scene.shown, control, property);
    }
};

TEST_P(SceneGeometry, PicturesKeepTheirPixelSizesOnAStageOf640By480Pixels)
{
    EXPECT_EQ(W, StageWidth * tpp);
    EXPECT_EQ(H, StageHeight * tpp);
    // Guards the loop below, which indexes the scenes up to 10 without a bounds check.
    ASSERT_EQ(r.scenes.size(), static_cast<std::size_t>(ShowRecording::SceneCount));
    for (const PictureSize& p : ScenePictures) {
        const SceneSpan& scene = r.scenes[p.scene];
        EXPECT_EQ(at(scene, "photo", Property::Width), p.width * tpp) << scene.picture;
        EXPECT_EQ(at(scene, "photo", Property::Height), p.height * tpp) << scene.picture;
    }
}

TEST_P(SceneGeometry, TitleAndSubtitleStandCentredAsOneBlock)
{
    const SceneSpan& scene = r.scenes.at(ShowRecording::TitleScene);
    const double titleTop = at(scene, "title", Property::Top);
    const double titleHeight = at(scene, "title", Property::Height);
    const double h = at(scene, "photo", Property::Height);
    EXPECT_EQ(2 * at(scene, "title", Property::Left) + at(scene, "title", Property::Width), W);
    EXPECT_EQ(2 * at(scene, "photo", Property::Left) + at(scene, "photo", Property::Width), W);
    EXPECT_EQ(at(scene, "photo", Property::Top), titleTop + titleHeight);
    // The space above the block equals the space below it. At 12 twips the block is 492 + 696 =
    // 1188 high on a stage of 5760, so titleTop is 2286.
    EXPECT_EQ(2 * titleTop + titleHeight + h, H);
}

TEST_P(SceneGeometry, SlidesCentreTheBlockByPageOneAndCrossTheStagePixelByPixel)
{
    for (int k = 1; k <= ShowRecording::SlidePictureCount; ++k) {
        const SceneSpan& scene = r.scenes.at(ShowRecording::FirstSlideScene + k - 1);
        SCOPED_TRACE(scene.picture);
        const double w = at(scene, "photo", Property::Width);
        const double h = at(scene, "photo", Property::Height);
        const double top = at(scene, "photo", Property::Top);
        const double captionTop = at(scene, "bun", Property::Top);
        // The label has sized itself to page 1 by the time the scene shows it.
        ASSERT_EQ(r.textAfter(scene.shown, "bun", Property::Caption), r.capText[k][1]);
        EXPECT_EQ(captionTop, top + h);
        // The block is the photograph plus the caption at the height it has with page 1.
        EXPECT_EQ(2 * top + h + at(scene, "bun", Property::Height), H);
        EXPECT_EQ(2 * at(scene, "bun", Property::Left) + at(scene, "bun", Property::Width), W);

        const auto moves = r.during(scene, "photo", Property::Left);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.front().number, -w);
        for (std::size_t i = 1; i < moves.size(); ++i)
            ASSERT_EQ(moves[i].number - moves[i - 1].number, tpp) << i;
        // Together these two say that the slide stops at the last position not beyond the right
        // edge: one more pixel would pass W.
        EXPECT_LE(moves.back().number, W);
        EXPECT_GT(moves.back().number + tpp, W);
    }
}

TEST_P(SceneGeometry, ShotsComeToRestCentredOnTheirCaption)
{
    for (int k = ShowRecording::SlidePictureCount + 1; k <= kazami::Form1::PictureCount; ++k) {
        const SceneSpan& scene = r.scenes.at(ShowRecording::FirstShotScene + k - ShowRecording::SlidePictureCount - 1);
        SCOPED_TRACE(scene.picture);
        const double w = at(scene, "photo", Property::Width);
        const double h = at(scene, "photo", Property::Height);
        EXPECT_EQ(2 * at(scene, "photo", Property::Left) + w, W);
        EXPECT_EQ(2 * at(scene, "bun", Property::Left) + at(scene, "bun", Property::Width), W);
        EXPECT_EQ(at(scene, "bun", Property::Top), H / 2);
        const auto drops = r.during(scene, "photo", Property::Top);
        ASSERT_EQ(drops.size(), 6u);
        // Five steps of H / 10 carry the bottom edge from the top of the stage to its centre line;
        // at 12 twips that is 5 * 576 = 2880.
        for (std::size_t i = 1; i < drops.size(); ++i)
            EXPECT_DOUBLE_EQ(drops[i].number - drops[i - 1].number, H / 10) << i;
        EXPECT_DOUBLE_EQ(drops.back().number + h, H / 2);
    }
}

TEST_P(SceneGeometry, PoemRisesCentredUntilItsLast280RowsFillTheTopOfTheStage)
{
    const SceneSpan& scene = r.scenes.at(ShowRecording::PoemScene);
    const double w = at(scene, "photo", Property::Width);
    const double h = at(scene, "photo", Property::Height);
    EXPECT_EQ(2 * at(scene, "photo", Property::Left) + w, W);
    const auto moves = r.during(scene, "photo", Property::Top);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front().number, H);
    for (std::size_t i = 1; i < moves.size(); ++i)
        ASSERT_EQ(moves[i].number - moves[i - 1].number, -tpp) << i;
    // At 12 twips the last position is -12000 + 280 * 12 = -8640.
    EXPECT_EQ(moves.back().number, -h + PoemRowsLeftInView * tpp);
}

INSTANTIATE_TEST_SUITE_P(TwipsPerPixel, SceneGeometry, ::testing::Values(15.0, 12.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // The cast drops the fraction, giving At15 and At12. Test names must
                             // be unique, so any value added needs a whole part of its own.
                             return "At" + std::to_string(static_cast<int>(info.param));
                         });

} // namespace
