/*
 * Command-line tool that has the show recorded offscreen and saves the chosen stage frames as PNG
 * files. Frames are taken and counted before the first is written, so an incomplete show leaves no
 * files. Saved paths go to standard output, problems to standard error with exit status 1.
 */
#include "ShowFrames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <cstdlib>

namespace {

// The four scene kinds the README shows.
constexpr int ExpectedFrames = 4;

} // namespace

int main(int argc, char* argv[])
{
    // The show runs offscreen on the virtual clock: no display, no waiting.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform is chosen while this object is built, so the environment variable has to be set
    // before it.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kazami-show-frames"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs the show offscreen and saves one stage frame of each scene kind as PNG."));
    parser.addHelpOption();
    const QCommandLineOption outputOption(QStringLiteral("output"), QStringLiteral("The folder to write into."),
                                          QStringLiteral("dir"), QStringLiteral(KAZAMI_DEFAULT_FRAMES_DIR));
    parser.addOption(outputOption);
    // Ends the program by itself after printing the help text or on an unknown option.
    parser.process(app);

    QTextStream err(stderr);
    const QDir output(parser.value(outputOption));
    // Also succeeds when the folder exists already.
    if (!QDir().mkpath(output.path())) {
        err << "kazami-show-frames: cannot create " << output.path() << "\n";
        return 1;
    }
    const std::map<QString, QImage> frames = ShowFrames().take();
    if (frames.size() != ExpectedFrames) {
        err << "kazami-show-frames: the show gave " << frames.size() << " of " << ExpectedFrames << " frames\n";
        return 1;
    }
    // The map is sorted by file name, so the order is poem, shot, slide, title. A failed save
    // stops here and leaves the earlier files in place.
    for (const auto& [name, image] : frames) {
        const QString path = output.filePath(name);
        if (!image.save(path, "PNG")) {
            err << "kazami-show-frames: cannot write " << path << "\n";
            return 1;
        }
        QTextStream(stdout) << path << "\n";
    }
    return 0;
}
