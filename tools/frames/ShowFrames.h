#pragma once

#include <QImage>
#include <QString>

#include <map>

// The stage as it looks at one chosen moment of each scene kind, taken from
// the test kit's recording of one cycle of the show on the virtual clock: the
// title, a photograph sliding with its caption, a dropped photograph holding
// above its caption, and the poem during its hold.
class ShowFrames {
public:
    // Returns the frames by file name ("title.png", ...); without the ones
    // the show did not reach.
    std::map<QString, QImage> take();
};
