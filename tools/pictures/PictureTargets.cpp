/*
 * Keeps one fixed table of the pictures, with the path, size, kind and importable flag of each,
 * and answers lookups from it. Both the search by name and the list of importable names walk this
 * table, so a new row reaches them without further changes.
 */
#include "PictureTargets.h"

const std::vector<PictureTarget>& PictureTargets::all()
{
    // Built once, on the first call. The vector is const and never reallocates, so pointers into
    // it stay valid until the program shuts down.
    static const std::vector<PictureTarget> targets = {
        {"title", "pictures/title.bmp", {512, 41}, PictureKind::Banner, false},
        {"title1", "pictures/title1.bmp", {343, 58}, PictureKind::Subtitle, false},
        {"title2", "pictures/title2.bmp", {343, 58}, PictureKind::Subtitle, false},
        {"title3", "pictures/title3.bmp", {343, 58}, PictureKind::Subtitle, false},
        {"photo1", "pictures/photo1.bmp", {312, 221}, PictureKind::Show, true},
        {"photo2", "pictures/photo2.bmp", {406, 217}, PictureKind::Show, true},
        {"photo3", "pictures/photo3.bmp", {404, 262}, PictureKind::Show, true},
        {"photo4", "pictures/photo4.bmp", {387, 270}, PictureKind::Show, true},
        {"shot1", "pictures/shot1.bmp", {320, 209}, PictureKind::Show, true},
        {"shot2", "pictures/shot2.bmp", {470, 152}, PictureKind::Show, true},
        {"shot3", "pictures/shot3.bmp", {440, 143}, PictureKind::Show, true},
        {"shot4", "pictures/shot4.bmp", {195, 236}, PictureKind::Show, true},
        {"shot5", "pictures/shot5.bmp", {407, 145}, PictureKind::Show, true},
        {"poem", "pictures/poem.bmp", {321, 1000}, PictureKind::Show, false},
        {"about", "pictures/about.bmp", {115, 85}, PictureKind::Dialog, true},
        {"icon", "icon/kazami.bmp", {32, 32}, PictureKind::Icon, false},
    };
    return targets;
}

// The match is exact and case-sensitive: "photo1" is found, "Photo1" gives null, so callers must
// check the result.
const PictureTarget* PictureTargets::find(const QString& name)
{
    for (const PictureTarget& target : all()) {
        if (target.name == name)
            return &target;
    }
    return nullptr;
}

QStringList PictureTargets::importableNames()
{
    QStringList names;
    // Names keep the table's order, from "photo1" to "about".
    for (const PictureTarget& target : all()) {
        if (target.importable)
            names << target.name;
    }
    return names;
}
