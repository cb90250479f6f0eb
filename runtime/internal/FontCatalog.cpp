#include "internal/FontCatalog.h"

#include "Screen.h"
#include "internal/ProgramName.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>

#include <array>
#include <cmath>
#include <cstdio>

namespace forms {
namespace {

struct FaceMapping {
    const char* designFace;
    const char* family;
};

// Each design face and the installed family with the same metrics: the
// Mincho face is fixed pitch, a half-width glyph exactly half a full-width
// one; Liberation Serif keeps Times New Roman's advance widths.
constexpr std::array<FaceMapping, 2> Faces = {{
    {"ＭＳ 明朝", "IPAMincho"},
    {"Times New Roman", "Liberation Serif"},
}};

void warnOnce(const QString& family, const QString& designFace, const QString& used)
{
    static QSet<QString> warned;
    if (warned.contains(family))
        return;
    warned.insert(family);
    std::fprintf(stderr, "%s: font \"%s\" (for \"%s\") is not installed; using \"%s\"\n", ProgramName::get().c_str(),
                 family.toUtf8().constData(), designFace.toUtf8().constData(), used.toUtf8().constData());
}

} // namespace

std::string FontCatalog::familyFor(const std::string& designFace)
{
    for (const FaceMapping& face : Faces) {
        if (designFace == face.designFace)
            return face.family;
    }
    return designFace;
}

QFont FontCatalog::toQFont(const Font& font)
{
    const QString design = QString::fromStdString(font.name);
    const QString family = QString::fromStdString(familyFor(font.name));
    QFont qfont(family);
    const double pixels = font.size * TwipsPerPoint / Screen::TwipsPerPixelY();
    qfont.setPixelSize(static_cast<int>(std::lround(pixels)));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStyleHint(QFont::Serif);
    // The list of families holds each under the name of the user's language
    // (IPAMincho is "IPA明朝" under a Japanese locale); asked by name, the
    // font database knows a family under any of its names, but only once it
    // has filled itself, which the list makes it do.
    if (!family.isEmpty() && !QFontDatabase::families().contains(family) && !QFontDatabase::hasFamily(family))
        warnOnce(family, design, QFontInfo(qfont).family());
    return qfont;
}

} // namespace forms
