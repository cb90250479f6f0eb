/*
 * Prints one JSON object about the show's scenes to standard output. Without --log it writes the
 * fixed cycle; with --log it has a record of control changes split into scenes and writes those
 * with their times. Both paths describe a scene through the same helper, so name, kind and picture
 * have the same keys in either output.
 */
#include "LoggedScenes.h"
#include "SceneSplitter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <fstream>

namespace {

using kazami::testkit::LoggedScenes;
using kazami::testkit::SceneKind;
using kazami::testkit::SceneSplitter;
using kazami::testkit::ShowScene;

// There is no default case, so compilers that check switches can warn when a kind is added without
// a name here.
const char* kindName(SceneKind kind)
{
    switch (kind) {
    case SceneKind::Title: return "title";
    case SceneKind::Slide: return "slide";
    case SceneKind::Shot: return "shot";
    case SceneKind::Poem: return "poem";
    }
    return "?";
}

QJsonObject describe(const ShowScene& scene)
{
    return QJsonObject{{"name", scene.name}, {"kind", kindName(scene.kind)}, {"picture", scene.picture}};
}

// The scenes of one cycle and the change that closes each of them.
QJsonObject table()
{
    QJsonArray scenes;
    for (const ShowScene& scene : SceneSplitter::Cycle)
        scenes.append(describe(scene));
    QJsonArray backdrop;
    for (const char* control : SceneSplitter::Backdrop)
        backdrop.append(control);
    // A single closing change stands for the whole table, not one for each scene.
    const QJsonObject closes{{"control", SceneSplitter::DisplayImage}, {"property", "Visible"}, {"number", 0}};
    return QJsonObject{{"scenes", scenes}, {"backdrop", backdrop}, {"closes", closes}};
}

QJsonObject split(const LoggedScenes& logged)
{
    QJsonArray scenes;
    for (const LoggedScenes::Scene& found : logged.scenes()) {
        // The scene reference is followed unchecked, so every entry must have one.
        QJsonObject scene = describe(*found.scene);
        // Microseconds of the run time's clock fit a double's mantissa exactly.
        scene["opened"] = static_cast<double>(found.opened);
        // A double holds whole numbers exactly up to 2^53, which is about 285 years in
        // microseconds.
        scene["closed"] = static_cast<double>(found.closed);
        scene["closing_picture"] = QString::fromStdString(found.picture);
        scenes.append(scene);
    }
    return QJsonObject{{"scenes", scenes}, {"changes", logged.changes()}};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kazami-show-scenes"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the show's scene table as JSON, or with --log the scenes found in a record of control changes."));
    parser.addHelpOption();
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("A record of control changes to split."),
                                       QStringLiteral("file"));
    parser.addOption(logOption);
    // For --help or an unknown option this call ends the program itself, so the code below runs
    // only with valid options.
    parser.process(app);

    QJsonObject result;
    if (parser.isSet(logOption)) {
        std::ifstream log(parser.value(logOption).toStdString());
        // Checked before any output, so a failed open leaves standard output empty and returns 1.
        if (!log) {
            QTextStream(stderr) << "kazami-show-scenes: cannot read " << parser.value(logOption) << "\n";
            return 1;
        }
        result = split(LoggedScenes(log));
    } else {
        result = table();
    }
    // The temporary stream flushes when it is destroyed at the end of this statement.
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Indented);
    return 0;
}
