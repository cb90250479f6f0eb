/*
 * Runs one import from start to finish: looks up the target, checks both paths, decodes the
 * photograph, and passes it through PictureReducer and BmpWriter. Every check comes before the
 * single write at the end, so an early return leaves the asset folder as it was. The target
 * supplies the relative path, the size and the kind, and the kind must be the same for reducing
 * and encoding.
 */
#include "PictureImporter.h"

#include "BmpWriter.h"
#include "PictureReducer.h"
#include "PictureTargets.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

// Phone cameras produce pictures beyond Qt's default decoding limit; a
// photograph of up to this many megabytes of pixels is still accepted.
constexpr int AllocationLimitMegabytes = 1024;

} // namespace

PictureImporter::PictureImporter(const QString& assetDir)
    : assetDir_(assetDir)
{
}

bool PictureImporter::import(const QString& targetName, const QString& imagePath, QString* error,
                             QString* writtenPath) const
{
    const PictureTarget* target = PictureTargets::find(targetName);
    if (!target || !target->importable) {
        *error = QStringLiteral("unknown picture '%1'; choose one of: %2")
                     .arg(targetName, PictureTargets::importableNames().join(QStringLiteral(", ")));
        return false;
    }
    const QString outputPath = QDir(assetDir_).filePath(target->relativePath);
    // The picture to be replaced must already exist, which doubles as the test that the folder
    // really holds the assets; a mistyped folder is reported instead of being filled.
    if (!QFileInfo(outputPath).isFile()) {
        *error = QStringLiteral("'%1' is not an asset folder: %2 does not exist").arg(assetDir_, outputPath);
        return false;
    }
    if (!QFileInfo(imagePath).isFile()) {
        *error = QStringLiteral("cannot open '%1': no such file").arg(imagePath);
        return false;
    }

    // A process-wide setting of QImageReader that has to be in place before read() decodes the
    // file.
    QImageReader::setAllocationLimit(AllocationLimitMegabytes);
    QImageReader reader(imagePath);
    // Applies the orientation stored in the photograph, so that cropping works on the upright
    // picture.
    reader.setAutoTransform(true);
    const QImage photo = reader.read();
    if (photo.isNull()) {
        *error = QStringLiteral("cannot read '%1' as an image (PNG or JPEG): %2").arg(imagePath, reader.errorString());
        return false;
    }

    const QImage fitted = PictureReducer::fit(photo, target->size);
    const QImage reduced = PictureReducer::reduce(fitted, target->kind);
    // save() puts its reason into `error`, and the next statement wraps that text with the path,
    // so `error` must not be null.
    if (!BmpWriter::save(outputPath, PictureReducer::encode(reduced, target->kind), error)) {
        *error = QStringLiteral("cannot write '%1': %2").arg(outputPath, *error);
        return false;
    }
    if (writtenPath)
        *writtenPath = outputPath;
    return true;
}
