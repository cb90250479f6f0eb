#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

enum class PictureKind {
    Banner, // 24-bit true colour, no palette
    Subtitle, // 8-bit, the palette the three subtitle frames share
    Show, // 8-bit, the show palette
    Dialog, // 8-bit, a palette of its own, cut out on the dialog's grey
    Icon, // 4-bit, the sixteen VGA colours
};

struct PictureTarget {
    QString name;
    QString relativePath; // below the assets folder
    QSize size;
    PictureKind kind;
    bool importable; // a photograph a curator may replace
};

// Every picture file the program embeds, with the size and kind of each.
class PictureTargets {
public:
    static const std::vector<PictureTarget>& all();
    static const PictureTarget* find(const QString& name);
    static QStringList importableNames();
};
