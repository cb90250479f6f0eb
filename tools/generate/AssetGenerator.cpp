/*
 * Drives the making of the stored pictures: for each target it paints, reduces to the stored form
 * and writes, and the theme icons follow at the end. The first failure stops the run with a
 * message in the caller's error string, and files written before it stay. The kind of a target
 * decides which painter and which reduction it gets, while the size check and the writing are
 * common to all of them.
 */
#include "AssetGenerator.h"

#include "BmpWriter.h"
#include "IconPainter.h"
#include "Lettering.h"
#include "PictureReducer.h"
#include "SceneBook.h"
#include "ThemeIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AssetGenerator::AssetGenerator(const QString& assetDir, const QString& previewDir)
    : assetDir_(assetDir)
    , previewDir_(previewDir)
{
}

bool AssetGenerator::store(const PictureTarget& target, const QImage& reduced, QString* error) const
{
    // Catches a painter or reducer that disagrees with the target table before anything is
    // written; a null image, whose size is 0 x 0, fails here too.
    if (reduced.size() != target.size) {
        *error = QStringLiteral("%1 came out at the wrong size").arg(target.name);
        return false;
    }
    const QString path = QDir(assetDir_).filePath(target.relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder for %1").arg(path);
        return false;
    }
    // The writer's own message is read as the second argument before the longer one replaces it in
    // the same string.
    if (!BmpWriter::save(path, PictureReducer::encode(reduced, target.kind), error)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, *error);
        return false;
    }
    // Shows the reduced picture, not the encoded file. The results are not checked, so a preview
    // that fails does not stop the run.
    if (!previewDir_.isEmpty()) {
        QDir().mkpath(previewDir_);
        reduced.save(QDir(previewDir_).filePath(target.name + QStringLiteral(".png")));
    }
    return true;
}

bool AssetGenerator::run(QString* error)
{
    // Tested before any painting, because Qt would quietly put another font in place of a missing
    // one.
    if (!Lettering::fontAvailable()) {
        *error = QStringLiteral("the font %1 is not installed; the lettering needs it").arg(Lettering::Family);
        return false;
    }
    // The subtitle frames are reduced together, for their shared palette.
    const QVector<QImage> subtitleFrames = PictureReducer::reduceSubtitle(Lettering::subtitleFrames());
    for (const PictureTarget& target : PictureTargets::all()) {
        QImage reduced;
        switch (target.kind) {
        case PictureKind::Banner: reduced = PictureReducer::reduce(Lettering::banner(), target.kind); break;
        case PictureKind::Subtitle: {
            // title1, title2 and title3 are frames 1, 2 and 3.
            const int frame = target.name.right(1).toInt() - 1;
            // The digit ending the name selects the frame: title1 gives index 0 and title3 gives
            // index 2. An index out of range gives a null image, which store then refuses.
            reduced = subtitleFrames.value(frame);
            break;
        }
        case PictureKind::Show:
        case PictureKind::Dialog: {
            QImage painting = SceneBook::paint(target.name, target.size);
            // The lettering goes onto the painting before the reduction, so that its colours are
            // reduced together with the scene's.
            if (target.name == QLatin1String("poem")) {
                Lettering::poem(painting);
                reduced = PictureReducer::reduceOnBlack(painting);
            } else {
                reduced = PictureReducer::reduce(painting, target.kind);
            }
            break;
        }
        case PictureKind::Icon: reduced = IconPainter::paint(); break;
        }
        if (!store(target, reduced, error))
            return false;
    }
    return storeThemeIcons(error);
}

// Writes one PNG for each size ThemeIcon lists and then the SVG, replacing files of the same name.
bool AssetGenerator::storeThemeIcons(QString* error) const
{
    const QDir folder(QDir(assetDir_).filePath(QStringLiteral("icon/theme")));
    if (!QDir().mkpath(folder.path())) {
        *error = QStringLiteral("cannot create %1").arg(folder.path());
        return false;
    }
    for (const int side : ThemeIcon::sizes()) {
        const QString path = folder.filePath(QStringLiteral("kazami-%1.png").arg(side));
        if (!ThemeIcon::paint(side).save(path, "PNG")) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    QFile scalable(folder.filePath(QStringLiteral("kazami.svg")));
    if (!scalable.open(QIODevice::WriteOnly | QIODevice::Truncate) || scalable.write(ThemeIcon::svg().toUtf8()) < 0) {
        *error = QStringLiteral("cannot write %1").arg(scalable.fileName());
        return false;
    }
    return true;
}
