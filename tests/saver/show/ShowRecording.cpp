/*
 * Runs the show once on a virtual clock and keeps what happened, for tests to query afterwards.
 * The constructor observes property changes and wraps the form's own handlers, noting counts,
 * ticks and drawn frames while the show goes on, and ends the run when the title appears for the
 * second time. findScenes() then cuts the finished list of changes into scenes, and the query
 * methods search that list by index. at() holds one recording for each scale, so a scale is played
 * only once in a process.
 */
#include "ShowRecording.h"

#include "ChangeRecorder.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/Screen.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

namespace kazami::showtest {
namespace {

using forms::ControlChange;
using forms::Property;

constexpr int ScreenPixelWidth = 1024;
constexpr int ScreenPixelHeight = 768;
// Half-way to the first tick of Timer1: the window is up and the show has not begun.
constexpr double BeforeShowMillis = 50;
// The poem stops with its last 280 pixel rows in view.
constexpr int PoemRowsLeftInView = 280;

// One fixed format, so that pixel values can be compared with pictures converted the same way.
QImage toRgb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

const ShowRecording& ShowRecording::at(double twipsPerPixel)
{
    // Keyed by the exact double. The recordings live until the process ends, so callers may keep
    // the reference.
    static std::map<double, std::unique_ptr<ShowRecording>> recordings;
    std::unique_ptr<ShowRecording>& slot = recordings[twipsPerPixel];
    if (!slot)
        slot.reset(new ShowRecording(twipsPerPixel));
    return *slot;
}

ShowRecording::ShowRecording(double tpp)
    : twipsPerPixel(tpp)
{
    forms::Screen::setMetrics(forms::Screen::Metrics{ScreenPixelWidth, ScreenPixelHeight, tpp, tpp});
    testkit::VirtualClock clock;
    // Declared before app, which is given pointers or references to the clock and the recorder, so
    // that both are destroyed after it.
    testkit::ChangeRecorder recorder;
    forms::Application app(clock);
    app.setObserver(&recorder);

    Form1* form = nullptr;
    int photoShowings = 0;
    int titleShowings = 0;
    bool sawTitle3 = false;
    bool sawSlideStart = false;

    // Takes the stage as it is drawn once the program next waits.
    const auto grabSoon = [&](const char* name) {
        // Put on the clock for the present moment, not run at once, because the observer is called
        // in the middle of a scene's code and more changes of the same step may follow. name is
        // copied, as the parameter is gone by then. A later grab under the same name replaces the
        // earlier one.
        clock.at(clock.now(), [&, name] {
            frames[name] = Frame{toRgb(form->Fbase.nativeWidget()->grab()), form->photo.nativeWidget()->geometry(),
                                 form->bun.nativeWidget()->geometry()};
        });
    };

    recorder.onChange = [&](const ControlChange& c) {
        // Changes made while the form is being created arrive before the pointer is set.
        if (!form)
            return;
        // -1 until the first picture shows. It is taken before the count goes up below, so the
        // change that shows a picture still carries the index of the scene before it.
        const int scene = photoShowings - 1;
        if (c.control == "title" && c.property == Property::Visible && c.number != 0 && ++titleShowings == 2) {
            nextCycleBegan = true;
            forms::End();
        }
        if (c.control != "photo")
            return;
        if (c.property == Property::Visible && c.number != 0)
            ++photoShowings;
        const forms::Image& photo = form->photo;
        if (scene == TitleScene && c.property == Property::Picture && c.text == "pictures/title3.bmp" && !sawTitle3) {
            sawTitle3 = true;
            grabSoon(TitleFrame);
        }
        // After the slide is hidden the index still names it, so Visible() keeps out moves that
        // only place the next picture.
        if (scene == FirstSlideScene && c.property == Property::Left && photo.Visible()) {
            if (!sawSlideStart) {
                sawSlideStart = true;
                grabSoon(SlideStartFrame);
            }
            // Exact equality can be met because the slide moves in whole pixels: one 312 wide
            // passes 164, which is 2460 twips at 15.
            if (c.number == (stageWidth - photo.Width()) / 2)
                grabSoon(SlideMiddleFrame);
        }
        // A shot 209 pixels high rests with its top at 31: 465 + 3135 = 3600 twips, half of 7200.
        if (scene == FirstShotScene && c.property == Property::Top && c.number + photo.Height() == stageHeight / 2)
            grabSoon(ShotFrame);
        if (scene == PoemScene && c.property == Property::Top
            && c.number == -photo.Height() + PoemRowsLeftInView * twipsPerPixel)
            grabSoon(PoemFrame);
    };

    clock.atMillis(BeforeShowMillis,
                   [&] { frames[BeforeShowFrame] = Frame{toRgb(form->nativeWidget()->grab()), {}, {}}; });

    exitStatus = app.run([&] {
        form = &Form1::instance();
        const auto load = form->onLoad;
        // The original handler is captured by value, as the local copy is gone when the event
        // comes. It runs first, so the count includes the changes of the load and the stage size
        // is read after it.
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
            // Noted before the handler runs, so the count excludes whatever this tick changes.
            ticks.push_back(Tick{clock.now(), recorder.changes().size()});
            timer1EnabledAfterShow = form->Timer1.Enabled();
            tick();
        };
        form->Show();
    });

    capText = form->capText;
    capPageCount = form->capPageCount;
    changes = recorder.changes();
    findScenes();
    // Taken back so that this scale does not carry over to later tests.
    forms::Screen::setMetrics(std::nullopt);
}

void ShowRecording::findScenes()
{
    std::string picture;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const ControlChange& c = changes[i];
        if (c.control != "photo")
            continue;
        // Only a picture loaded between scenes names the next one; a load while a scene is open is
        // ignored. hidden == 0 can stand for open because a hiding always follows a showing and so
        // never has index 0.
        if (c.property == Property::Picture && (scenes.empty() || scenes.back().hidden != 0))
            picture = c.text;
        if (c.property == Property::Visible && c.number != 0)
            scenes.push_back(SceneSpan{i, 0, picture});
        if (c.property == Property::Visible && c.number == 0 && !scenes.empty() && scenes.back().hidden == 0)
            scenes.back().hidden = i;
    }
}

// Both ends are included, so the showing and the hiding change can be found too.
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
        // With shown = 40 and hidden = 90, ticks with 41 to 90 changes before them count: change
        // 40 has happened and change 90 has not.
        if (tick.changesBefore > scene.shown && tick.changesBefore <= scene.hidden)
            result.push_back(tick);
    }
    return result;
}

// count is a number of changes, not an index: passing i gives the state just before change i,
// passing i + 1 the state just after it. A count beyond the end reads the whole list.
double ShowRecording::valueAfter(std::size_t count, const std::string& control, Property property) const
{
    double value = 0;
    for (std::size_t i = 0; i < count && i < changes.size(); ++i) {
        if (changes[i].control == control && changes[i].property == property)
            value = changes[i].number;
    }
    return value;
}

std::string ShowRecording::textAfter(std::size_t count, const std::string& control, Property property) const
{
    std::string text;
    for (std::size_t i = 0; i < count && i < changes.size(); ++i) {
        if (changes[i].control == control && changes[i].property == property)
            text = changes[i].text;
    }
    return text;
}

} // namespace kazami::showtest
