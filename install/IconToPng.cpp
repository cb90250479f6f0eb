// Turns the program's icon into the PNG that desktop icon themes take.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

constexpr int ThemeIconSize = 32;
constexpr int UsageStatus = 2;
constexpr int FailureStatus = 1;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.bmp OUTPUT.png\n", argv[0]);
        return UsageStatus;
    }
    QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return FailureStatus;
    }
    // A picture of another size is stretched to fit, so 48 by 32 becomes 32 by 32 with its
    // proportions lost; the fast transformation picks existing pixels and blends no new colours.
    if (icon.size() != QSize(ThemeIconSize, ThemeIconSize))
        icon = icon.scaled(ThemeIconSize, ThemeIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // RGB32 carries no alpha channel, so the PNG comes out fully opaque.
    if (!icon.convertToFormat(QImage::Format_RGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return FailureStatus;
    }
    return 0;
}
