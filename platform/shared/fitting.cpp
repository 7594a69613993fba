/*
 * Works out whole-number scaling and centring by integer arithmetic alone: PictureIn turns a
 * window size into a PictureRect, and ScreenPixelAt maps a point back through it.
 */
#include "platform/shared/fitting.h"

#include <algorithm>

#include "platform/screen.h"

int FittingScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

PictureRect PictureIn(int width, int height) {
  const int scale = FittingScale(width, height);
  // In a window smaller than the screen the scale stays 1 and the offsets go negative, cutting
  // both sides.
  return {(width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2, kScreenWidth * scale,
          kScreenHeight * scale, scale};
}

bool ScreenPixelAt(const PictureRect& picture, int x, int y, int& screenX, int& screenY) {
  if (x < picture.x || y < picture.y || x >= picture.x + picture.width || y >= picture.y + picture.height)
    return false;
  screenX = (x - picture.x) / picture.scale;
  screenY = (y - picture.y) / picture.scale;
  return true;
}

int FirstWindowScale(int areaWidth, int areaHeight, int frameWidth, int frameHeight) {
  return FittingScale(areaWidth - frameWidth, areaHeight - frameHeight);
}
