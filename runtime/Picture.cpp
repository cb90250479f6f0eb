#include "Picture.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QResource>
#include <QSize>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace forms {
namespace {

// The encoded bytes of an embedded picture are read only while it is
// decoded; the pages that hold only them go back to the executable's file
// instead of staying resident for the rest of the run.
void releaseEncodedBytes(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.size() <= 0)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(resource.data());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(resource.size())) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// Every picture the program embeds is a BMP file, which the toolkit reads
// itself. Asked to find the format out, it would first load each of its
// image format plugins (GIF, ICO, JPEG and the JPEG library) to ask them.
constexpr const char* PictureFormat = "bmp";

QImage decode(const QString& path)
{
    QImageReader reader(path, PictureFormat);
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    releaseEncodedBytes(path);
    return image;
}

} // namespace

struct Picture::Data {
    // A picture made from pixels in memory keeps them; an embedded one keeps its name in the resources.
    QImage image;
    QString resource;
    QSize size;
    std::string name;
    mutable QPixmap pixmap;
};

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;

bool Picture::isEmpty() const { return !data_ || data_->size.isEmpty(); }
int Picture::pixelWidth() const { return data_ ? data_->size.width() : 0; }
int Picture::pixelHeight() const { return data_ ? data_->size.height() : 0; }

const std::string& Picture::name() const
{
    static const std::string none;
    return data_ ? data_->name : none;
}

QImage Picture::image() const
{
    if (!data_)
        return QImage();
    if (!data_->image.isNull() || data_->resource.isEmpty())
        return data_->image;
    return decode(data_->resource);
}

const QPixmap& Picture::pixmap() const
{
    static const QPixmap none;
    if (!data_)
        return none;
    // Where the X server shows the pictures, the toolkit's copy in the
    // screen's pixel format is never made.
    if (data_->pixmap.isNull() && !isEmpty())
        data_->pixmap = QPixmap::fromImage(image());
    return data_->pixmap;
}

Picture Picture::fromPixmap(const QPixmap& pixmap, std::string name)
{
    Picture picture;
    QImage image = pixmap.toImage();
    const QSize size = image.size();
    picture.data_ = std::make_shared<const Data>(Data{std::move(image), QString(), size, std::move(name), pixmap});
    return picture;
}

Picture LoadPicture(const std::string& resourceName)
{
    // Decoded once here, so that a picture that cannot be read loads as an
    // empty one; only its size stays.
    const QString path = QStringLiteral(":/") + QString::fromStdString(resourceName);
    const QImage image = decode(path);
    if (image.isNull())
        return Picture();
    Picture picture;
    picture.data_ =
        std::make_shared<const Picture::Data>(Picture::Data{QImage(), path, image.size(), resourceName, QPixmap()});
    return picture;
}

} // namespace forms
