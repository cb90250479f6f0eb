/*
 * Holds FontFileStream against FreeType's own way of opening a font: the same glyphs, an error
 * with nothing left open for what it cannot open, and a file that closes with its face. The
 * fixture gives each test a FreeType library of its own, and the faces opened from it are done
 * before TearDown ends it. The last test goes through CaptionPainter instead and searches the
 * process's memory map for the font's path.
 */
#include "runtime/internal/FontFileStream.h"
#include "runtime/internal/CaptionPainter.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using forms::CaptionPainter;
using forms::FontFileStream;

// The Mincho face the captions are drawn in, and characters from every part
// of its glyph table: kana near its start, kanji across it, a half-width
// letter and a full-width sign.
constexpr const char* MinchoFile = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
const std::vector<unsigned long> Characters = {U'あ', U'ン', U'風', U'見', U'焼', U'曲', U'鐘', U'A', U'【'};
constexpr FT_UInt PixelSize = 16;

// The count includes the "." and ".." entries and the descriptor that opendir holds itself, so
// only the difference between two calls means anything.
int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// The glyph as FreeType draws it: its metrics and every byte of its bitmap.
std::vector<unsigned char> drawn(FT_Face face, unsigned long character)
{
    // An empty result stands for failure alone: a blank glyph still yields its five metric bytes.
    if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0)
        return {};
    const FT_GlyphSlot slot = face->glyph;
    // Each metric is cut to one byte, which is enough for comparing: a left of -1 becomes 255 on
    // both sides. The advance is in 64ths of a pixel, so 1024 >> 6 gives 16.
    std::vector<unsigned char> bytes = {
        static_cast<unsigned char>(slot->bitmap.width), static_cast<unsigned char>(slot->bitmap.rows),
        static_cast<unsigned char>(slot->bitmap_left), static_cast<unsigned char>(slot->bitmap_top),
        static_cast<unsigned char>(slot->advance.x >> 6)};
    for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
        // Rows lie pitch bytes apart, not width. The cast keeps the product signed, as a pitch may
        // be negative.
        const unsigned char* line = slot->bitmap.buffer + static_cast<long>(row) * slot->bitmap.pitch;
        bytes.insert(bytes.end(), line, line + slot->bitmap.width);
    }
    return bytes;
}

class FontFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::ifstream(MinchoFile).good()) << MinchoFile << " is not installed";
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
    }
    void TearDown() override { FT_Done_FreeType(library); }

    // FreeType's own way: the file mapped whole and read in place.
    FT_Face openMapped(const char* path, FT_Long index = 0)
    {
        FT_Open_Args arguments{};
        arguments.flags = FT_OPEN_PATHNAME;
        arguments.pathname = const_cast<char*>(path);
        FT_Face face = nullptr;
        return FT_Open_Face(library, &arguments, index, &face) == 0 ? face : nullptr;
    }

    // Null from the start because TearDown runs even when SetUp stops at a missing font;
    // FT_Done_FreeType answers a null library with an error.
    FT_Library library = nullptr;
};

TEST_F(FontFileStreamTest, DrawsEveryGlyphAsTheMappedFileDoes)
{
    FT_Face streamed = nullptr;
    ASSERT_EQ(FontFileStream::openFace(library, MinchoFile, 0, &streamed), 0);
    FT_Face mapped = openMapped(MinchoFile);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(streamed->num_glyphs, mapped->num_glyphs);
    EXPECT_STREQ(streamed->family_name, mapped->family_name);
    // A width of 0 takes the height for both, so both faces draw at 16 by 16 pixels to the em.
    ASSERT_EQ(FT_Set_Pixel_Sizes(streamed, 0, PixelSize), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(mapped, 0, PixelSize), 0);
    for (unsigned long character : Characters) {
        const std::vector<unsigned char> expected = drawn(mapped, character);
        // Without this, two failed loads would compare as equal empty vectors.
        ASSERT_FALSE(expected.empty()) << "U+" << std::hex << character;
        EXPECT_EQ(drawn(streamed, character), expected) << "U+" << std::hex << character;
    }
    FT_Done_Face(mapped);
    FT_Done_Face(streamed);
}

TEST_F(FontFileStreamTest, RefusesWhatItCannotOpenAndKeepsNoFileOpen)
{
    struct Case {
        const char* name;
        const char* path;
        FT_Long index;
        bool wantsFace;
    };
    // The last three cases pair a good font with a bad index, a good font with no place for the
    // result, and no path at all.
    const Case cases[] = {
        {"MissingFile", "/nonexistent/font.ttf", 0, true}, {"Directory", "/usr/share/fonts", 0, true},
        {"NotAFont", "/proc/self/exe", 0, true},           {"FaceBeyondTheFile", MinchoFile, 7, true},
        {"NoPlaceForTheFace", MinchoFile, 0, false},       {"NoPath", nullptr, 0, true},
    };
    const int before = openDescriptors();
    for (const Case& c : cases) {
        // Null anew for each case, so that a face left behind by a failed call shows.
        FT_Face face = nullptr;
        EXPECT_NE(FontFileStream::openFace(library, c.path, c.index, c.wantsFace ? &face : nullptr), 0) << c.name;
        EXPECT_EQ(face, nullptr) << c.name;
        EXPECT_EQ(openDescriptors(), before) << c.name;
    }
    FT_Face face = nullptr;
    EXPECT_NE(FontFileStream::openFace(nullptr, MinchoFile, 0, &face), 0);
}

TEST_F(FontFileStreamTest, ClosesTheFileWithTheFace)
{
    const int before = openDescriptors();
    FT_Face face = nullptr;
    ASSERT_EQ(FontFileStream::openFace(library, MinchoFile, 0, &face), 0);
    // Exactly one descriptor stays open for as long as the face lives.
    EXPECT_EQ(openDescriptors(), before + 1);
    FT_Done_Face(face);
    EXPECT_EQ(openDescriptors(), before);
}

// The toolkit reaches the stream wherever it opens a font file: a caption
// drawn in the Mincho face leaves no mapping of the font's file behind.
TEST(FontFileStreamToolkitTest, TheToolkitDrawsCaptionsWithoutMappingTheFontFile)
{
    forms::LabelLook look;
    look.caption = "風見本通り商店街。焼け跡には、熱で曲がった鉄の看板が立ったままです。";
    look.font = forms::Font{"ＭＳ 明朝", 12, false};
    look.autoSize = true;
    const QSize size = CaptionPainter::fittedSize(look);
    // An empty size would give an image with nothing to draw on, and the search below would then
    // pass without a glyph drawn.
    ASSERT_FALSE(size.isEmpty());
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        CaptionPainter::paint(painter, look, size, QPalette());
    }
    // The map has one line per mapping, ending in the path of its file, so a mapping still held
    // elsewhere in the process would be found too.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find(MinchoFile), std::string::npos) << line;
}

} // namespace
