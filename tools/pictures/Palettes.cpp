/*
 * Holds the palette tables and assembles them into vectors on request. The order of entries
 * matters as much as the colours, because encoded pictures store indices; black is entry 0 in both
 * palettes, and code that fixes the black ground at index 0 depends on it.
 */
#include "Palettes.h"

#include <array>

namespace {

constexpr std::array<QRgb, 10> LowStatic = {
    0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u,
    0xFF800080u, 0xFF008080u, 0xFFC0C0C0u, 0xFFC0DCC0u, 0xFFA6CAF0u,
};

constexpr std::array<QRgb, 10> HighStatic = {
    0xFFFFFBF0u, 0xFFA0A0A4u, 0xFF808080u, 0xFFFF0000u, 0xFF00FF00u,
    0xFFFFFF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu,
};

constexpr std::array<int, 8> RedGreenLevels = {0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
constexpr std::array<int, 4> BlueLevels = {0x00, 0x55, 0xAA, 0xFF};

// Only this many cube colours fit between the two runs of static colours.
constexpr int CubeEntriesUsed = 236;

constexpr std::array<QRgb, 16> Vga16 = {
    0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u, 0xFF008080u, 0xFFC0C0C0u,
    0xFF808080u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu,
};

} // namespace

QVector<QRgb> Palettes::show()
{
    QVector<QRgb> palette(LowStatic.begin(), LowStatic.end());
    for (int green : RedGreenLevels) {
        for (int red : RedGreenLevels) {
            for (int blue : BlueLevels) {
                // Blue changes fastest and green slowest, so a cube colour sits at 10 + 32 * green
                // + 4 * red + blue, counted in levels. The cut at 236 drops the last 20 colours,
                // those with full green and red from 0x6D up.
                if (palette.size() < int(LowStatic.size()) + CubeEntriesUsed)
                    palette.append(qRgb(red, green, blue));
            }
        }
    }
    palette.append(QVector<QRgb>(HighStatic.begin(), HighStatic.end()));
    return palette;
}

QVector<QRgb> Palettes::vga16() { return QVector<QRgb>(Vga16.begin(), Vga16.end()); }
