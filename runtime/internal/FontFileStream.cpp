#include "internal/FontFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace forms {
namespace {

int descriptorOf(FT_Stream stream) { return static_cast<int>(stream->descriptor.value); }

// FreeType's read: a count of zero asks only whether the offset lies within
// the file (zero for yes); otherwise the number of bytes read, which FreeType
// takes as an error when it is short.
unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    unsigned long done = 0;
    while (done < count) {
        const ssize_t got = pread(descriptorOf(stream), buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

// FreeType closes a stream that it was given when the face goes, and when
// the face could not be opened; the stream is then the run time's to free.
void closeStream(FT_Stream stream)
{
    close(descriptorOf(stream));
    delete stream;
}

} // namespace

FT_Error FontFileStream::openFace(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face)
{
    if (!library)
        return FT_Err_Invalid_Library_Handle;
    // FreeType refuses these before it takes the stream, which would then
    // stay open.
    if (!path || (!face && faceIndex >= 0))
        return FT_Err_Invalid_Argument;
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return FT_Err_Cannot_Open_Resource;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(status.st_size);
    stream->descriptor.value = descriptor;
    stream->read = readAt;
    stream->close = closeStream;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream;
    return FT_Open_Face(library, &arguments, faceIndex, face);
}

} // namespace forms

// The name the toolkit and the font configuration call to open a face from
// a file; defined in the program, it comes before FreeType's own.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face)
{
    return forms::FontFileStream::openFace(library, path, faceIndex, face);
}
