#pragma once
// The pixels under the shared drawing (framebuffer.cpp): the 640 by 350
// array of colour indices (array_raster.cpp) or, on DOS, the EGA planes;
// one per build, picked at link time. The drawing clips, so a raster is
// only ever given pixels on the screen, and colours 0 to 15.
#include <cstdint>

void RasterPixel(int x, int y, std::uint8_t colour);
// Pixels left to right, both included, of row y.
void RasterSpan(int y, int left, int right, std::uint8_t colour);
// The eight pixels from (x, y) on, x a multiple of 8: those of the set bits
// of bits (bit 7 leftmost) in colour, the others colour 0.
void RasterGlyphRow(int x, int y, std::uint8_t bits, std::uint8_t colour);
// Everything moves up by rows pixel rows; the rows freed at the bottom are
// colour 0.
void RasterScrollUp(int rows);
// Every pixel colour 0.
void RasterClear();
