/*
 * Runs the picture importer as a separate process against a throwaway copy of the asset folders,
 * and judges it by its exit code, its error text and the files it leaves behind. The fixture fills
 * a temporary folder before a test starts; import() then runs the program on it, and the success
 * tests reload the replaced bitmap to check its size, format and colours. The parameterised
 * failure test hashes the copied assets before and after a run, so a refused import that still
 * touched a file is caught.
 */
#include "CaseName.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int TimeoutMs = 60000;
// The alpha byte is part of the value because QImage::pixel() returns opaque colours with 0xFF
// there, and the tests compare the whole 32 bits.
constexpr QRgb DialogGrey = 0xFFC0C0C0u;

struct ImportResult {
    int exitCode = -1;
    QString errorOutput;
};

// A copy of the shipped pictures, so that no test touches the real ones.
class ImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        assets_ = work_.filePath(QStringLiteral("assets"));
        const QDir source(QStringLiteral(KAZAMI_SOURCE_DIR "/assets"));
        for (const char* folder : {"pictures", "icon"}) {
            const QString from = source.filePath(QLatin1String(folder));
            const QString to = QDir(assets_).filePath(QLatin1String(folder));
            // mkpath() also creates the assets folder itself on the first pass. It has to come
            // before the copying, as QFile::copy() does not create folders.
            ASSERT_TRUE(QDir().mkpath(to));
            for (const QString& name : QDir(from).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
        }
    }

    // An empty assetDir, which is the default, selects the fixture's copy, so a test names a
    // folder only when it wants a different one.
    ImportResult import(const QStringList& arguments, const QString& assetDir = {}) const
    {
        QProcess process;
        process.start(QStringLiteral(KAZAMI_IMPORTER),
                      QStringList{QStringLiteral("--assets"), assetDir.isEmpty() ? assets_ : assetDir} + arguments);
        process.waitForFinished(TimeoutMs);
        // A crash is turned into -1, so that it fails the success tests' check for 0.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Maps the full path of each copied file to the SHA-256 of its contents, subfolders included.
    // Comparing two such maps shows changed, added and removed files alike.
    QMap<QString, QByteArray> fingerprints() const
    {
        QMap<QString, QByteArray> result;
        QDirIterator it(assets_, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
            // compiles only in a function returning void.
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            result[file.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        }
        return result;
    }

    QString picture(const QString& name) const
    {
        return QDir(assets_).filePath(QStringLiteral("pictures/%1.bmp").arg(name));
    }

    // Writes the input beside the assets folder, not inside it, so that creating it does not alter
    // fingerprints().
    QString fixture(const QString& fileName, const QImage& image, const char* format) const
    {
        const QString path = work_.filePath(fileName);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // A tall image in three bands: green above, red in the middle, blue below.
    static QImage bands(int width, int height)
    {
        // The heights in use (900, 300 and 60) divide by three, so the bands meet without a gap;
        // at 900, red covers rows 300 to 599.
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, width, height / 3, QColor(0, 200, 0));
        painter.fillRect(0, height / 3, width, height / 3, QColor(220, 20, 20));
        painter.fillRect(0, 2 * height / 3, width, height - 2 * height / 3, QColor(20, 20, 220));
        return image;
    }

    static QRgb averageColour(const QImage& image)
    {
        // Sums are kept per channel and divided at the end, rounding down. The image must not be
        // empty, since its pixel count is the divisor.
        long long sum[3] = {0, 0, 0};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
            }
        }
        const long long n = (long long)image.width() * image.height();
        return qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
    }

    QTemporaryDir work_;
    QString assets_;
};

TEST_F(ImporterTest, CentreCropsScalesAndKeepsTheShowPalette)
{
    // Read before the import, which overwrites this very file.
    const QVector<QRgb> palette = QImage(picture(QStringLiteral("shot2"))).colorTable();
    // A tall picture into the widest photograph: only the red middle band fits.
    const QString png = fixture(QStringLiteral("tall.png"), bands(300, 900), "PNG");
    // At the target's 470 by 152, the full source width of 300 leaves room for about 97 rows (300
    // * 152 / 470). Centred, they run from about 401 to 498, well inside the red band.
    const ImportResult run = import({QStringLiteral("shot2"), png});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();

    const QImage result(picture(QStringLiteral("shot2")));
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.size(), QSize(470, 152));
    EXPECT_EQ(result.format(), QImage::Format_Indexed8);
    EXPECT_EQ(result.colorTable(), palette);
    // Dithering mixes neighbouring palette colours; their average is the red.
    const QRgb mean = averageColour(result);
    EXPECT_GT(qRed(mean), 190);
    EXPECT_LT(qGreen(mean), 45);
    EXPECT_LT(qBlue(mean), 45);
}

TEST_F(ImporterTest, ReadsJpegIntoAPhotograph)
{
    QImage gradient(640, 480, QImage::Format_RGB32);
    // Red follows x from 0 to 255 and blue follows y, so a picture mirrored left to right would
    // fail the check at the end.
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 255 / 639, 90, y * 255 / 479));
    const QString jpeg = fixture(QStringLiteral("photo.jpg"), gradient, "JPEG");
    const ImportResult run = import({QStringLiteral("photo1"), jpeg});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    const QImage result(picture(QStringLiteral("photo1")));
    EXPECT_EQ(result.size(), QSize(312, 221));
    EXPECT_EQ(result.format(), QImage::Format_Indexed8);
    // The dithered gradient still runs from dark on the left to red on the right.
    const auto averageRed = [&](int x0) {
        long long sum = 0;
        for (int y = 0; y < result.height(); ++y)
            for (int x = x0; x < x0 + 20; ++x)
                sum += qRed(result.pixel(x, y));
        return sum / (20 * result.height());
    };
    // Twenty columns of the result span about 41 source columns, where red averages about 8 at the
    // left edge and 247 at the right. The bounds leave ample room for JPEG loss and dithering.
    EXPECT_LT(averageRed(0), 60);
    EXPECT_GT(averageRed(result.width() - 20), 190);
}

TEST_F(ImporterTest, CutsTheDialogPictureOutOnTheWindowGrey)
{
    const QString png = fixture(QStringLiteral("any.png"), bands(400, 300), "PNG");
    const ImportResult run = import({QStringLiteral("about"), png});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    const QImage result(picture(QStringLiteral("about")));
    EXPECT_EQ(result.size(), QSize(115, 85));
    EXPECT_EQ(result.format(), QImage::Format_Indexed8);
    for (const QPoint corner : {QPoint(0, 0), QPoint(114, 0), QPoint(0, 84), QPoint(114, 84)})
        EXPECT_EQ(result.pixel(corner), DialogGrey);
    // Row 42 of 85 falls near source row 150, the middle of the red band (100 to 199). This is one
    // pixel, not an average, so the bounds are wider than in the photograph test.
    const QRgb middle = result.pixel(57, 42);
    EXPECT_GT(qRed(middle), 120);
    EXPECT_LT(qBlue(middle), 90);
}

// One refused import; message is a fragment that the error output must contain, not the whole
// text.
struct FailureCase {
    const char* name;
    const char* target;
    const char* input; // a file name in the work folder, created by the case
    bool inputIsText;
    bool wrongAssetFolder;
    const char* message;
};

const FailureCase Failures[] = {
    {"NotAnImage", "photo2", "notes.png", true, false, "cannot read"},
    {"UnknownTarget", "photo7", "good.png", false, false, "unknown picture"},
    {"NotReplaceable", "title", "good.png", false, false, "unknown picture"},
    {"MissingFile", "photo3", "absent.png", false, false, "no such file"},
    {"NotAnAssetFolder", "photo4", "good.png", false, true, "not an asset folder"},
};

class ImporterFailure : public ImporterTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImporterFailure, SaysWhyInOneLineAndChangesNothing)
{
    const FailureCase& c = GetParam();
    // For the missing-file case this path is only named: neither branch below creates the file.
    const QString input = work_.filePath(QLatin1String(c.input));
    if (c.inputIsText) {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is a note, not a picture\n");
    } else if (QLatin1String(c.input) != QLatin1String("absent.png")) {
        fixture(QLatin1String(c.input), bands(60, 60), "PNG");
    }
    // Taken after the input is written and just before the run, so a difference can only come from
    // the importer.
    const auto before = fingerprints();
    // The folder "elsewhere" is never created; an empty string makes import() use the copy.
    const QString assetDir = c.wrongAssetFolder ? work_.filePath(QStringLiteral("elsewhere")) : QString();
    const ImportResult run = import({QLatin1String(c.target), input}, assetDir);

    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errorOutput.contains(QLatin1String(c.message))) << run.errorOutput.toStdString();
    // trimmed() drops the final line end, so a newline still found means a second line.
    EXPECT_EQ(run.errorOutput.trimmed().count(QLatin1Char('\n')), 0) << run.errorOutput.toStdString();
    EXPECT_EQ(fingerprints(), before);
}

INSTANTIATE_TEST_SUITE_P(Importer, ImporterFailure, ::testing::ValuesIn(Failures), kazami::testkit::NameOfCase());

} // namespace
