#include "ShowFrames.h"

#include "ShowRecording.h"

#include "runtime/Screen.h"

namespace {

using kazami::testkit::ShowRecording;

struct FrameFile {
    const char* recorded;
    const char* file;
};

// Photograph 1 in the middle of its slide, with its first page below it;
// photograph 5 as it comes to rest on its caption.
const FrameFile FrameFiles[] = {
    {ShowRecording::TitleRestingFrame, "title.png"},
    {ShowRecording::SlideMiddleFrame, "slide.png"},
    {ShowRecording::ShotFrame, "shot.png"},
    {ShowRecording::PoemFrame, "poem.png"},
};

} // namespace

std::map<QString, QImage> ShowFrames::take()
{
    // A standard display, on which the layout was drawn.
    const ShowRecording& recording = ShowRecording::at(forms::Screen::StandardTwipsPerPixel);
    std::map<QString, QImage> frames;
    for (const FrameFile& frame : FrameFiles) {
        const auto found = recording.frames.find(frame.recorded);
        if (found != recording.frames.end())
            frames[QString::fromLatin1(frame.file)] = found->second.image;
    }
    return frames;
}
