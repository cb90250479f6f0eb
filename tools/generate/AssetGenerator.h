#pragma once

#include "PictureTargets.h"

#include <QImage>
#include <QString>

// Paints every picture, reduces each to its stored form and writes the BMP
// files into an asset folder; optionally writes PNG previews beside.
class AssetGenerator {
public:
    AssetGenerator(const QString& assetDir, const QString& previewDir);

    bool run(QString* error);

private:
    bool store(const PictureTarget& target, const QImage& reduced, QString* error) const;

    QString assetDir_;
    QString previewDir_;
};
