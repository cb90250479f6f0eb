/*
 * Turns a picture typed as text into an indexed image: each character is looked up in the key, and
 * the number found is stored as that pixel's place in the colour table. Shape and colours can thus
 * be edited apart, the one in the rows of characters, the other in the key.
 */
#include "IconPainter.h"

#include "Palettes.h"

#include <array>
#include <cstring>

namespace {

constexpr int Side = 32;

// One character per pixel; the key below names the VGA colour of each.
constexpr std::array<const char*, Side> Pixels = {
    "................................", "...............rr...............", "...............RR...............",
    "..............rRRr..............", "..............RYYR..............", ".............rRYYRr.............",
    ".............RYYYYR.............", "............rRYWWYRr............", "............RYYWWYYR............",
    "............RYWWWWYR............", "............RYWWWWYR............", "............rRYWWYRr............",
    ".............rRYYRr.............", "..............rGGr..............", "............WWWWGWLL............",
    "............WWWWWWLL............", "...........WWWWWWWLL............", "...........WWWWWWWLL............",
    "............WWWWWWLL............", "............WWWWWWLG............", "............WWWWWWLG............",
    "............WWWWWWLG............", "............WWWWWWLG............", "............WWWWWWLG............",
    "............WWWWWWLG............", "............WWWWWWLG............", "............LWWWWWLG............",
    "............LLLLLLGG............", "........yyyyyyyyyyyyyyyy........", ".......yYYYYYYYYYYYYYYYYy.......",
    "........yyyyyyyyyyyyyyyy........", "................................",
};

// Ties a character of the drawing to a position in the table from Palettes::vga16, so both have to
// keep the same order.
struct Key {
    char symbol;
    int vgaIndex;
};

constexpr Key Keys[] = {
    {'.', 0}, // black
    {'r', 1}, // dark red
    {'y', 3}, // dark yellow
    {'L', 7}, // light grey
    {'G', 8}, // dark grey
    {'R', 9}, // red
    {'Y', 11}, // yellow
    {'W', 15}, // white
};

// A character without a key gives 0, the same as a dot, so a typing slip shows up as a black pixel
// and not as an error.
int indexOf(char symbol)
{
    for (const Key& key : Keys) {
        if (key.symbol == symbol)
            return key.vgaIndex;
    }
    return 0;
}

} // namespace

QImage IconPainter::paint()
{
    QImage icon(Side, Side, QImage::Format_Indexed8);
    icon.setColorTable(Palettes::vga16());
    // Reads exactly 32 characters from each of 32 rows, so no row may be shorter. In row 4, column
    // 14 holds R and stores 9, and column 15 holds Y and stores 11.
    for (int y = 0; y < Side; ++y) {
        uchar* line = icon.scanLine(y);
        for (int x = 0; x < Side; ++x)
            line[x] = uchar(indexOf(Pixels[y][x]));
    }
    return icon;
}
