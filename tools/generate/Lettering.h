#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// The lettered pictures: the title banner, the three colourings of the
// subtitle, and the lines of the poem. All are set in the Mincho face that
// the program's captions use, rendered when the pictures are generated.
class Lettering {
public:
    static const QString Family;

    static bool fontAvailable();
    static QImage banner();
    static QVector<QImage> subtitleFrames();
    // Sets the poem's lines onto its picture (black above, the dawn scene
    // below), which SceneBook has painted.
    static void poem(QImage& picture);
};
