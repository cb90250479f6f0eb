#pragma once

#include "internal/RunTimeOnly.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace forms {

// Opens the toolkit's font faces on a stream that reads the font file, in
// place of FreeType's own way of mapping the whole file and reading its
// tables and glyphs in place.
//
// A mapped file costs the process every page around each byte read: the
// kernel maps the file's pages in blocks of 64 kB around each one touched,
// so the few hundred glyphs of the captions, spread over the Mincho face's
// 7 MB table of outlines, kept 2.8 MB of the file resident. On a stream
// FreeType keeps only the tables it needs in memory (the character map and
// the metrics, some 400 kB for that face) and reads each glyph's outline
// once, when the toolkit draws it for the first time; the toolkit keeps
// the drawn glyph from then on.
//
// The run time puts this under the name FreeType gives the opening of a
// face from a file, so that the toolkit's font engine and the font
// configuration reach it wherever they open a font by its path.
class FontFileStream {
public:
    static FT_Error openFace(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face);
};

} // namespace forms
