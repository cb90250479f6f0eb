#pragma once

#include <QImage>
#include <QString>

#include <map>

// Runs one cycle of the saver's show on the virtual clock and keeps the stage
// as it looks at one chosen moment of each scene kind: the title, a
// photograph sliding with its caption, a dropped photograph holding above its
// caption, and the poem during its hold.
class ShowFrames {
public:
    // Returns the frames by file name ("title.png", ...); empty when the show
    // did not reach them.
    std::map<QString, QImage> take();
};
