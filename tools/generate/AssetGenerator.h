#pragma once

#include "PictureTargets.h"

#include <QImage>
#include <QString>

// Paints every picture, reduces each to its stored form and writes the BMP
// files into an asset folder; optionally writes PNG previews beside. The
// icon for desktop themes goes beside the window icon, as PNG files of the
// theme's sizes and as an SVG file.
class AssetGenerator {
public:
    AssetGenerator(const QString& assetDir, const QString& previewDir);

    bool run(QString* error);

private:
    bool store(const PictureTarget& target, const QImage& reduced, QString* error) const;
    bool storeThemeIcons(QString* error) const;

    QString assetDir_;
    QString previewDir_;
};
