#pragma once

#include <memory>
#include <string>

class QImage;
class QPixmap;

namespace forms {

// A loaded picture. Copies share the same pixels, so assigning a picture from
// one control to another converts nothing. An embedded picture keeps only
// its size once it has been read: its pixels are decoded again whenever
// they are asked for, so that where the X server holds the pictures the
// program does not hold them too.
class Picture {
public:
    Picture();
    ~Picture();
    Picture(const Picture&);
    Picture& operator=(const Picture&);

    bool isEmpty() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // The name it was loaded under, for observers.
    const std::string& name() const;

    // The pixels as loaded (an 8-bit picture keeps its palette and a byte a
    // pixel), decoded for each call.
    QImage image() const;
    // The pixels as the toolkit draws them, made the first time it asks and
    // kept from then on.
    const QPixmap& pixmap() const;
    // The same for every copy of this picture, and different for any other.
    const void* identity() const { return data_.get(); }
    // Two pictures are the same when they share their pixels.
    bool operator==(const Picture& other) const { return identity() == other.identity(); }

    static Picture fromPixmap(const QPixmap& pixmap, std::string name);

    friend Picture LoadPicture(const std::string& resourceName);

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

// Loads an embedded picture by its resource name, for example "pictures/photo1.bmp".
// A picture that is missing or unreadable loads as an empty picture.
Picture LoadPicture(const std::string& resourceName);

} // namespace forms
