#include "Picture.h"

#include <QImage>
#include <QPixmap>
#include <QString>

namespace forms {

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
    QImage image(QStringLiteral(":/") + QString::fromStdString(resourceName));
    if (image.isNull())
        return Picture();
    return Picture::fromImage(std::move(image), resourceName);
}

} // namespace forms
