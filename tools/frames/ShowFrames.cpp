#include "ShowFrames.h"

#include "ChangeRecorder.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/Screen.h"
#include "saver/Form1.h"

#include <QPixmap>
#include <QWidget>

namespace {

using forms::ControlChange;
using forms::Property;

// A standard display, on which the layout was drawn.
constexpr int ScreenPixelWidth = 1024;
constexpr int ScreenPixelHeight = 768;
constexpr double TwipsPerPixel = 15;

// The scenes by the order in which they show the display image.
constexpr int TitleScene = 0;
constexpr int FirstSlideScene = 1;
constexpr int FirstShotScene = 5;
constexpr int PoemScene = 10;
// The title is taken well into its animation, on the frame it rests on.
constexpr int TitlePass = 10;
constexpr const char* TitlePassFrame = "pictures/title1.bmp";
constexpr const char* TitleRestingFrame = "pictures/title2.bmp";
constexpr int PoemRowsLeftInView = 280;

} // namespace

std::map<QString, QImage> ShowFrames::take()
{
    forms::Screen::setMetrics(forms::Screen::Metrics{ScreenPixelWidth, ScreenPixelHeight, TwipsPerPixel, TwipsPerPixel});
    std::map<QString, QImage> frames;
    {
        kazami::testkit::VirtualClock clock;
        kazami::testkit::ChangeRecorder recorder;
        forms::Application app(clock);
        app.setObserver(&recorder);

        kazami::Form1* form = nullptr;
        int photoShowings = 0;
        int titlePasses = 0;
        bool titleTaken = false;

        // The stage is taken when the program next waits, so that every
        // change of the step in progress is on it.
        const auto takeSoon = [&](const QString& name, bool last) {
            clock.at(clock.now(), [&, name, last] {
                frames[name] = form->Fbase.nativeWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                if (last)
                    forms::End();
            });
        };

        recorder.onChange = [&](const ControlChange& c) {
            if (!form || c.control != "photo")
                return;
            if (c.property == Property::Visible && c.number != 0)
                ++photoShowings;
            const int scene = photoShowings - 1;
            const forms::Image& photo = form->photo;
            const double W = form->Fbase.Width();
            const double H = form->Fbase.Height();
            if (scene == TitleScene && c.property == Property::Picture) {
                titlePasses += c.text == TitlePassFrame;
                if (titlePasses == TitlePass && c.text == TitleRestingFrame && !titleTaken) {
                    titleTaken = true;
                    takeSoon("title.png", false);
                }
            }
            // Photograph 1 in the middle of its slide, its first page below it.
            if (scene == FirstSlideScene && c.property == Property::Left && photo.Visible()
                && c.number == (W - photo.Width()) / 2)
                takeSoon("slide.png", false);
            // Photograph 5 as it comes to rest on its caption.
            if (scene == FirstShotScene && c.property == Property::Top && c.number + photo.Height() == H / 2)
                takeSoon("shot.png", false);
            if (scene == PoemScene && c.property == Property::Top
                && c.number == -photo.Height() + PoemRowsLeftInView * forms::Screen::TwipsPerPixelY())
                takeSoon("poem.png", true);
        };

        app.run([&] {
            form = &kazami::Form1::instance();
            form->Show();
        });
    }
    forms::Screen::setMetrics(std::nullopt);
    return frames;
}
