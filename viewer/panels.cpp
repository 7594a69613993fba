// The four level panels' frames; drawing them anew clears the panels.
#include "platform/screen.h"
#include "viewer_parts.h"

void DrawPanelFrame(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
                    std::uint8_t colour) {
  Rectangle(x, y, x + width, y + height, colour, false);
  Rectangle(x + 1, y + 1, x + width - 1, y + height - 1, kBlack, true);
}

void DrawPanels() {
  for (int k = 0; k < kPanelCount; ++k)
    DrawPanelFrame(static_cast<std::uint16_t>(kPanelOriginX + kPanelSpacing * k), kPanelOriginY, 65, 65,
                   kWhite);
}
