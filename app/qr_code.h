#pragma once
// The address of --serve as a QR code, for a phone's camera.
#include <string>
#include <vector>

// The code's modules, row by row, true for dark, size by size; false when
// text does not fit in one.
bool QrModules(const char* text, std::vector<bool>& modules, int& size);

// The code as text for a terminal, its quiet zone of four modules around:
// two rows of modules to a line, dark ones drawn with the blocks U+2580,
// U+2584 and U+2588, light ones blank. With colours, black on white
// whatever the terminal's own, for a camera that wants dark on light.
// Empty when text does not fit in one.
std::string QrCodeText(const char* text, bool colours);
