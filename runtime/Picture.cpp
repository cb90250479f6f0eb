#include "Picture.h"

#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace forms {
namespace {

// The encoded bytes of an embedded picture are read once, when it is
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

} // namespace

struct Picture::Data {
    QImage image;
    std::string name;
    mutable QPixmap pixmap;
};

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;

bool Picture::isEmpty() const { return !data_ || data_->image.isNull(); }
int Picture::pixelWidth() const { return data_ ? data_->image.width() : 0; }
int Picture::pixelHeight() const { return data_ ? data_->image.height() : 0; }

const std::string& Picture::name() const
{
    static const std::string none;
    return data_ ? data_->name : none;
}

const QImage& Picture::image() const
{
    static const QImage none;
    return data_ ? data_->image : none;
}

const QPixmap& Picture::pixmap() const
{
    static const QPixmap none;
    if (!data_)
        return none;
    // Where the X server shows the pictures, the toolkit's copy in the
    // screen's pixel format is never made.
    if (data_->pixmap.isNull() && !data_->image.isNull())
        data_->pixmap = QPixmap::fromImage(data_->image);
    return data_->pixmap;
}

Picture Picture::fromPixmap(const QPixmap& pixmap, std::string name)
{
    Picture picture;
    picture.data_ = std::make_shared<const Data>(Data{pixmap.toImage(), std::move(name), pixmap});
    return picture;
}

Picture Picture::fromImage(QImage image, std::string name)
{
    Picture picture;
    picture.data_ = std::make_shared<const Data>(Data{std::move(image), std::move(name), QPixmap()});
    return picture;
}

Picture LoadPicture(const std::string& resourceName)
{
    const QString path = QStringLiteral(":/") + QString::fromStdString(resourceName);
    QImage image(path);
    if (image.isNull())
        return Picture();
    releaseEncodedBytes(path);
    return Picture::fromImage(std::move(image), resourceName);
}

} // namespace forms
