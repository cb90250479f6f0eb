/*
 * Plays one whole cycle of the show on a virtual clock and keeps what happened, so that tests can
 * query it afterwards. The constructor does the work: it wraps the form's load and timer handlers,
 * watches control changes through the recorder, lets the scene splitter cut them into scenes and
 * has the clock grab frames at chosen changes. Scenes and ticks refer to the list of changes by
 * position, and the query methods filter that list.
 */
#include "ShowRecording.h"
#include "TestAccess.h"

#include "ChangeRecorder.h"
#include "ScopedScreenMetrics.h"
#include "VirtualClock.h"

#include "runtime/Application.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

namespace kazami::testkit {
namespace {

using forms::ControlChange;
using forms::Property;

constexpr int ScreenPixelWidth = 1024;
constexpr int ScreenPixelHeight = 768;
// Half-way to the first tick of Timer1: the window is up and the show has not begun.
constexpr double BeforeShowMillis = 50;
// The poem stops with its last 280 pixel rows in view.
constexpr int PoemRowsLeftInView = 280;
// The title's resting frame is taken well into its animation: frame 2 of the
// subtitle, as it follows frame 1 in the tenth pass.
constexpr int TitleRestingPass = 10;
// Compared as whole strings with the text a picture change carries, so these have to match what
// the form sets; with another spelling no title frame is taken.
constexpr const char* TitlePassPicture = "pictures/title1.bmp";
constexpr const char* TitleRestingPicture = "pictures/title2.bmp";
constexpr const char* TitleLastFramePicture = "pictures/title3.bmp";

QImage toRgb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

// Runs the show on the first call for a resolution and hands out the same recording from then on.
// If the constructor throws, the slot stays null and the next call tries again.
const ShowRecording& ShowRecording::at(double twipsPerPixel)
{
    static std::map<double, std::unique_ptr<ShowRecording>> recordings;
    std::unique_ptr<ShowRecording>& slot = recordings[twipsPerPixel];
    if (!slot)
        slot.reset(new ShowRecording(twipsPerPixel));
    return *slot;
}

ShowRecording::ShowRecording(double tpp)
    : twipsPerPixel(tpp)
{
    const ScopedScreenMetrics screen(ScreenPixelWidth, ScreenPixelHeight, tpp);
    VirtualClock clock;
    ChangeRecorder recorder;
    SceneSplitter splitter;
    forms::Application app(clock);
    forms::TestAccess::setObserver(app, &recorder);

    Form1* form = nullptr;
    int titlePasses = 0;
    bool sawTitle3 = false;
    bool sawSlideStart = false;
    bool sawTitleResting = false;

    // Takes the stage as it is drawn once the program next waits.
    const auto grabSoon = [&](const char* name) {
        // An action set for the present moment runs the next time the program idles, after queued
        // toolkit events, and time does not move for it.
        clock.at(clock.now(), [&, name] {
            frames[name] = Frame{toRgb(form->Fbase.nativeWidget()->grab()), form->photo.nativeWidget()->geometry(),
                                 form->bun.nativeWidget()->geometry()};
        });
    };

    recorder.onChange = [&](const ControlChange& c) {
        if (!form)
            return;
        // Relies on the recorder having stored c already, which makes the last index the index of
        // c.
        const std::size_t index = recorder.changes().size() - 1;
        const SceneSplitter::Boundary boundary = splitter.take(c);
        // One scene more than a cycle holds is the next cycle's title: it ends the run and gets no
        // span of its own.
        if (boundary.opened && splitter.scenesOpened() > SceneCount) {
            nextCycleBegan = true;
            forms::End();
            return;
        }
        if (boundary.opened)
            scenes.push_back(SceneSpan{index, 0, 0, {}});
        if (boundary.displayShown && !scenes.empty()) {
            scenes.back().shown = index;
            scenes.back().picture = splitter.picture();
        }
        if (boundary.closed)
            scenes.back().hidden = index;
        if (c.control != SceneSplitter::DisplayImage || !splitter.inScene())
            return;

        // The count includes the open scene, so 1 opened gives scene 0, the title, and 11 gives
        // scene 10, the poem.
        const int scene = splitter.scenesOpened() - 1;
        const forms::Image& photo = form->photo;
        if (scene == TitleScene && c.property == Property::Picture) {
            if (c.text == TitleLastFramePicture && !sawTitle3) {
                sawTitle3 = true;
                grabSoon(TitleFrame);
            }
            titlePasses += c.text == TitlePassPicture;
            // The count stays at ten until frame 1 returns, and frame 2 can come twice in that
            // time; the flag keeps the first grab from being replaced.
            if (titlePasses == TitleRestingPass && c.text == TitleRestingPicture && !sawTitleResting) {
                sawTitleResting = true;
                grabSoon(TitleRestingFrame);
            }
        }
        if (scene == FirstSlideScene && c.property == Property::Left && photo.Visible()) {
            if (!sawSlideStart) {
                sawSlideStart = true;
                grabSoon(SlideStartFrame);
            }
            // True when the photo is centred: a stage 15360 wide and a photo 9600 wide match at
            // Left 2880. The comparison is exact, so a step has to land on that very value.
            if (c.number == (stageWidth - photo.Width()) / 2)
                grabSoon(SlideMiddleFrame);
        }
        // The photo's bottom edge lies on the middle of the stage: with a stage 11520 high and a
        // photo 4200 high, that is Top 1560.
        if (scene == FirstShotScene && c.property == Property::Top && c.number + photo.Height() == stageHeight / 2)
            grabSoon(ShotFrame);
        // At 15 twips per pixel the rows left in view make 4200 twips, so a picture 12000 high
        // matches at Top -7800.
        if (scene == PoemScene && c.property == Property::Top
            && c.number == -photo.Height() + PoemRowsLeftInView * twipsPerPixel)
            grabSoon(PoemFrame);
    };

    // Scheduled before the run, which returns only when the show is over. The form pointer is
    // captured by reference because it is filled in once the run starts.
    clock.atMillis(BeforeShowMillis, [&] {
        frames[BeforeShowFrame] = Frame{toRgb(form->nativeWidget()->grab()), {}, {}};
    });

    exitStatus = app.run([&] {
        form = &Form1::instance();
        // Each handler is copied before it is replaced, and the replacement calls the copy. The
        // wrapping comes before Show so that no event reaches a bare handler.
        const auto load = form->onLoad;
        form->onLoad = [&, load] {
            load();
            changesAtLoadEnd = recorder.changes().size();
            stageWidth = form->Fbase.Width();
            stageHeight = form->Fbase.Height();
        };
        const auto startShow = form->Timer1.onTimer;
        form->Timer1.onTimer = [&, startShow] {
            ++timer1Events;
            startShow();
        };
        const auto tick = form->Timer2.onTimer;
        form->Timer2.onTimer = [&, tick] {
            // Stored before the handler runs, so the tick's own changes start at index
            // changesBefore: with 120 changes recorded, its first one gets index 120.
            ticks.push_back(Tick{clock.now(), recorder.changes().size()});
            timer1EnabledAfterShow = form->Timer1.Enabled();
            tick();
        };
        form->Show();
    });

    capText = form->capText;
    capPageCount = form->capPageCount;
    changes = recorder.changes();
}

// Both ends count, so the changes that showed and hid the image are included if they match. A
// scene that was never hidden keeps hidden at 0, which yields nothing once shown is greater.
std::vector<std::size_t> ShowRecording::indexesDuring(const SceneSpan& scene, const std::string& control,
                                                      Property property) const
{
    std::vector<std::size_t> result;
    for (std::size_t i = scene.shown; i <= scene.hidden && i < changes.size(); ++i) {
        if (changes[i].control == control && changes[i].property == property)
            result.push_back(i);
    }
    return result;
}

std::vector<ControlChange> ShowRecording::during(const SceneSpan& scene, const std::string& control,
                                                 Property property) const
{
    std::vector<ControlChange> result;
    for (const std::size_t i : indexesDuring(scene, control, property))
        result.push_back(changes[i]);
    return result;
}

std::vector<Tick> ShowRecording::ticksDuring(const SceneSpan& scene) const
{
    std::vector<Tick> result;
    for (const Tick& tick : ticks) {
        // A tick holds a count, not an index: with shown at 40 and hidden at 90, counts 41 to 90
        // qualify, from just after the showing change to just before the hiding one.
        if (tick.changesBefore > scene.shown && tick.changesBefore <= scene.hidden)
            result.push_back(tick);
    }
    return result;
}

// Replays the first changes in order, so the last match wins; to include change i, pass i + 1.
// Without a match the result is 0, which looks the same as a property set to 0.
double ShowRecording::valueAfter(std::size_t count, const std::string& control, Property property) const
{
    double value = 0;
    for (std::size_t i = 0; i < count && i < changes.size(); ++i) {
        if (changes[i].control == control && changes[i].property == property)
            value = changes[i].number;
    }
    return value;
}

// The same replay as valueAfter, for text; the result is empty when nothing matched.
std::string ShowRecording::textAfter(std::size_t count, const std::string& control, Property property) const
{
    std::string text;
    for (std::size_t i = 0; i < count && i < changes.size(); ++i) {
        if (changes[i].control == control && changes[i].property == property)
            text = changes[i].text;
    }
    return text;
}

} // namespace kazami::testkit
