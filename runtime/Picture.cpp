#include "Picture.h"

#include <QImage>
#include <QPixmap>
#include <QString>

namespace forms {

struct Picture::Data {
    QPixmap pixmap;
    std::string name;
};

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;

bool Picture::isEmpty() const { return !data_ || data_->pixmap.isNull(); }
int Picture::pixelWidth() const { return data_ ? data_->pixmap.width() : 0; }
int Picture::pixelHeight() const { return data_ ? data_->pixmap.height() : 0; }

const std::string& Picture::name() const
{
    static const std::string none;
    return data_ ? data_->name : none;
}

const QPixmap& Picture::pixmap() const
{
    static const QPixmap none;
    return data_ ? data_->pixmap : none;
}

Picture Picture::fromPixmap(const QPixmap& pixmap, std::string name)
{
    Picture picture;
    picture.data_ = std::make_shared<const Data>(Data{pixmap, std::move(name)});
    return picture;
}

Picture LoadPicture(const std::string& resourceName)
{
    const QImage image(QStringLiteral(":/") + QString::fromStdString(resourceName));
    if (image.isNull())
        return Picture();
    return Picture::fromPixmap(QPixmap::fromImage(image), resourceName);
}

} // namespace forms
