/*
 * Command-line entry point that hands an asset folder and an optional preview folder to
 * AssetGenerator and turns the result into an exit code. The application object is built first,
 * then the options are parsed, then run() is called once. Success is reported on stdout with code
 * 0, a failure on stderr with code 1.
 */
#include "AssetGenerator.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // The generator draws offscreen; it needs fonts but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin inside this constructor, so the variable has to be set before
    // it; a value the user has already set wins.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kazami-generate-assets"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Paints the program's pictures and icons: the pictures and the window icon as BMP files, "
                       "the icon for desktop themes as PNG and SVG files."));
    parser.addHelpOption();
    const QCommandLineOption assetsOption(QStringLiteral("assets"), QStringLiteral("The asset folder to write into."),
                                          QStringLiteral("dir"), QStringLiteral(KAZAMI_DEFAULT_ASSET_DIR));
    const QCommandLineOption previewOption(QStringLiteral("preview"),
                                           QStringLiteral("Also write a PNG of every picture into <dir>."),
                                           QStringLiteral("dir"));
    parser.addOption(assetsOption);
    parser.addOption(previewOption);
    // Handles --help and unknown options by ending the process here, so the generator starts only
    // with a valid command line.
    parser.process(app);

    QString error;
    AssetGenerator generator(parser.value(assetsOption), parser.value(previewOption));
    if (!generator.run(&error)) {
        QTextStream(stderr) << "kazami-generate-assets: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "pictures written to " << parser.value(assetsOption) << "\n";
    return 0;
}
