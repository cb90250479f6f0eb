#pragma once

#include <QString>

// Replaces one of the replaceable pictures with a curator's own photograph:
// crops it to the picture's aspect, scales it, reduces it to the picture's
// palette and writes the BMP in place.
class PictureImporter {
public:
    explicit PictureImporter(const QString& assetDir);

    // Returns true when the picture was written. On failure nothing is
    // changed and `error` holds one line that says why.
    bool import(const QString& targetName, const QString& imagePath, QString* error,
                QString* writtenPath = nullptr) const;

private:
    QString assetDir_;
};
