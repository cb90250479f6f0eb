/*
 * Command-line front end for PictureImporter: it expects two positional arguments, the picture's
 * name and the photograph's path, and makes one import call. The exit code tells a script what
 * happened: 0 for a written picture, 1 for a failed import, 2 for a wrong number of arguments.
 * Messages about failures go to stderr, and the path written goes to stdout.
 */
#include "PictureImporter.h"
#include "PictureTargets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kazami-import-picture"));

    QCommandLineParser parser;
    // The list of names comes from PictureTargets, the same source the importer quotes for an
    // unknown name, so help and error text agree.
    parser.setApplicationDescription(
        QStringLiteral("Replaces one of the show's photographs or the dialog picture with your "
                       "own photograph (PNG or JPEG): crops it to the picture's shape, scales it, "
                       "reduces it to the picture's palette and writes the BMP in place.\n"
                       "Pictures: %1")
            .arg(PictureTargets::importableNames().join(QStringLiteral(", "))));
    parser.addHelpOption();
    const QCommandLineOption assetsOption(QStringLiteral("assets"), QStringLiteral("The asset folder to write into."),
                                          QStringLiteral("dir"), QStringLiteral(KAZAMI_DEFAULT_ASSET_DIR));
    parser.addOption(assetsOption);
    parser.addPositionalArgument(QStringLiteral("picture"), QStringLiteral("The picture to replace."));
    parser.addPositionalArgument(QStringLiteral("image"), QStringLiteral("Your photograph."));
    parser.process(app);

    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    // Must precede the at() calls below, which require both indices to exist; a third argument is
    // refused too, for instance when an unquoted path contains a space.
    if (arguments.size() != 2) {
        err << "kazami-import-picture: expected a picture name and an image file; see --help\n";
        return ExitUsage;
    }

    QString error;
    QString written;
    const PictureImporter importer(parser.value(assetsOption));
    if (!importer.import(arguments.at(0), arguments.at(1), &error, &written)) {
        err << "kazami-import-picture: " << error << "\n";
        return ExitFailure;
    }
    QTextStream(stdout) << "wrote " << written << "\n";
    return 0;
}
