#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The painted illustrations of the district after the earthquake: the nine
// photographs, the dawn scene and closing picture of the poem, and the
// picture of the about dialog. Each scene is painted at a finer resolution
// and scaled down, so that its edges are soft before it is dithered.
class SceneBook {
public:
    static QStringList names();
    // A true-colour painting of the named scene at the given size; a null
    // image for an unknown name.
    static QImage paint(const QString& name, const QSize& size);
};
