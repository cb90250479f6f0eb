#pragma once

#include <memory>
#include <string>

class QImage;
class QPixmap;

namespace forms {

// A loaded picture. Copies share the same pixels, so assigning a picture from
// one control to another converts nothing.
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
    // pixel), and as the toolkit draws them, made the first time it asks.
    const QImage& image() const;
    const QPixmap& pixmap() const;

    static Picture fromPixmap(const QPixmap& pixmap, std::string name);
    static Picture fromImage(QImage image, std::string name);

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

// Loads an embedded picture by its resource name, for example "pictures/photo1.bmp".
// A picture that is missing or unreadable loads as an empty picture.
Picture LoadPicture(const std::string& resourceName);

} // namespace forms
