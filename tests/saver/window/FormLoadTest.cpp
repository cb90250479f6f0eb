/*
 * Checks what the window's load does and leaves behind. Snapshots taken inside change
 * notifications show the order of its steps, the caption table is compared with the resource
 * files, and the stage's place is checked on several screen sizes. Each test loads through
 * loadSaver, so an observer or other screen metrics must be in place before that call.
 */
#include "SaverWindowTest.h"

#include "runtime/Screen.h"

#include <QFile>
#include <QWidget>

#include <optional>
#include <vector>

namespace kazami::test {
namespace {

using forms::Property;

TEST_F(SaverWindowTest, FormLoadRunsItsStepsInOrder)
{
    // Later steps of the load overwrite these values, so they are copied at the moment of a chosen
    // change instead of being read after the load.
    struct Snapshot {
        int pointerCount;
        bool topmost;
        bool visible;
        int tickFlag;
        int firstPageCount;
    };
    std::optional<Snapshot> formBlack;
    std::optional<Snapshot> stageBlack;
    std::optional<Snapshot> stagePlaced;
    recorder.onChange = [&](const forms::ControlChange& change) {
        // The form can be read only once it exists; changes reported earlier are passed over.
        if (!Form1::exists())
            return;
        const Form1& form = Form1::instance();
        const Snapshot now{app.pointerDisplayCount(), form.isTopmost(), form.Visible(), form.tickFlag,
                           form.capPageCount[1]};
        // Each match overwrites the snapshot, so a change that is reported twice leaves the state
        // at its last report.
        if (change.control == "Form1" && change.property == Property::BackColor && change.number == forms::Black)
            formBlack = now;
        if (change.control == "Fbase" && change.property == Property::BackColor && change.number == forms::Black)
            stageBlack = now;
        if (change.control == "Fbase" && change.property == Property::Top)
            stagePlaced = now;
    };
    Form1& form = loadSaver();

    // An empty snapshot means that its change was never reported; the test stops here because the
    // lines below dereference all three.
    ASSERT_TRUE(formBlack && stageBlack && stagePlaced);
    // The window turns black before the pointer is hidden and before it is made topmost.
    EXPECT_EQ(formBlack->pointerCount, 0);
    EXPECT_FALSE(formBlack->topmost);
    // The stage follows, after the tick flag, the pointer and the stacking.
    EXPECT_EQ(stageBlack->pointerCount, -1);
    EXPECT_TRUE(stageBlack->topmost);
    EXPECT_EQ(stageBlack->tickFlag, 1);
    // The caption table comes last, and the window is shown only after the load.
    EXPECT_EQ(stagePlaced->firstPageCount, 0);
    EXPECT_FALSE(stagePlaced->visible);

    EXPECT_EQ(form.BackColor(), forms::Black);
    EXPECT_EQ(form.Fbase.BackColor(), forms::Black);
    EXPECT_EQ(app.pointerDisplayCount(), -1);
    EXPECT_TRUE(form.isTopmost());
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.lastX, 0);
    EXPECT_EQ(form.lastY, 0);
    EXPECT_FALSE(form.positionRecorded);
    EXPECT_TRUE(form.nativeWidget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Nothing but the stage shows until the first scene.
    for (forms::Control* control : form.controls()) {
        // The stage is left out because this loop makes no demand on it; every other control must
        // still be hidden.
        if (control != &form.Fbase) {
            EXPECT_FALSE(control->Visible()) << control->Name();
        }
    }
}

TEST_F(SaverWindowTest, TheCaptionTableHoldsEveryPageWithItsLinesJoinedByCarriageReturns)
{
    Form1& form = loadSaver();
    // The form's tables count from 1 and this array from 0: picture 3 is expectedPages[2], which
    // is 3 pages.
    const std::int16_t expectedPages[] = {2, 2, 3, 3, 1, 1, 1, 1, 1};
    for (int k = 1; k <= Form1::PictureCount; ++k) {
        SCOPED_TRACE("picture " + std::to_string(k));
        ASSERT_EQ(form.capPageCount[k], expectedPages[k - 1]);
        for (int j = 1; j <= Form1::MaxPages; ++j) {
            // Slots beyond a picture's page count must stay empty, and they have no resource file
            // to compare with.
            if (j > form.capPageCount[k]) {
                EXPECT_TRUE(form.capText[k][j].empty()) << "page " << j;
                continue;
            }
            QFile file(QString(":/captions/caption-%1-%2.txt").arg(k).arg(j));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            std::string expected = file.readAll().toStdString();
            // Line ends at the end of the file are not part of the page; kept, they would become
            // carriage returns after its last line.
            while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
                expected.pop_back();
            std::string joined;
            for (size_t i = 0; i < expected.size(); ++i) {
                // The line feed of a CR LF pair supplies the carriage return, so the CR before it
                // is dropped: both "a\r\nb" and "a\nb" become "a\rb".
                if (expected[i] == '\r' && i + 1 < expected.size() && expected[i + 1] == '\n')
                    continue;
                joined += expected[i] == '\n' ? '\r' : expected[i];
            }
            EXPECT_EQ(form.capText[k][j], joined) << "page " << j;
            EXPECT_EQ(form.capText[k][j].find('\n'), std::string::npos);
            // A page made only of carriage returns could match its file and still show no text, so
            // at least one other character is required.
            EXPECT_NE(form.capText[k][j].find_first_not_of('\r'), std::string::npos) << "page " << j << " is blank";
        }
    }
}

// left and top are in twips, leftPx and topPx in pixels. On 1023 x 767 at 15 twips the left margin
// is (1023 - 640) / 2 = 191.5 pixels, which is 2872.5 twips and is drawn at 192. At 12 twips, 801
// wide gives 80.5 pixels: a whole 966 twips, yet still drawn at 81.
struct ScreenCase {
    int width;
    int height;
    double twipsPerPixel;
    double left;
    double top;
    int leftPx;
    int topPx;
};

// Half twips stay in Left and Top and are drawn at the next whole pixel.
const ScreenCase Screens[] = {
    {640, 480, 15, 0, 0, 0, 0},
    {800, 600, 15, 1200, 900, 80, 60},
    {1024, 768, 15, 2880, 2160, 192, 144},
    {1023, 767, 15, 2872.5, 2152.5, 192, 144},
    {1920, 1080, 15, 9600, 4500, 640, 300},
    {1024, 768, 12, 2304, 1728, 192, 144},
    {801, 601, 12, 966, 726, 81, 61},
};

class StageCentring : public SaverWindowTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(StageCentring, TheStageIs640By480PixelsInTheMiddleOfTheScreen)
{
    const ScreenCase& c = GetParam();
    // Set before the load, because the load places the stage by these metrics.
    const testkit::ScopedScreenMetrics screen(c.width, c.height, c.twipsPerPixel);
    Form1& form = loadSaver();
    EXPECT_DOUBLE_EQ(form.Fbase.Width(), 640 * c.twipsPerPixel);
    EXPECT_DOUBLE_EQ(form.Fbase.Height(), 480 * c.twipsPerPixel);
    EXPECT_DOUBLE_EQ(form.Fbase.Left(), c.left);
    EXPECT_DOUBLE_EQ(form.Fbase.Top(), c.top);
    EXPECT_EQ(form.Fbase.nativeWidget()->geometry(), QRect(c.leftPx, c.topPx, 640, 480));
}

INSTANTIATE_TEST_SUITE_P(Screens, StageCentring, ::testing::ValuesIn(Screens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             // Test names must be unique within a suite. 1024 x 768 occurs twice,
                             // so the twips are part of the name: "1024x768_at15" and
                             // "1024x768_at12". The cast drops fractions, so sizes that differ
                             // only there would clash.
                             const ScreenCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "_at"
                                 + std::to_string(static_cast<int>(c.twipsPerPixel));
                         });

} // namespace
} // namespace kazami::test
