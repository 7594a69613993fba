#pragma once
// How the picture fits a window: scaled by the largest whole factor that
// fits, so that its pixels stay square and sharp, and centred on black.

struct PictureRect {
  int x, y, width, height;
  int scale;
};

// The largest whole factor by which the screen fits width by height, at
// least 1.
int FittingScale(int width, int height);
// Where the picture lies in an output of width by height pixels.
PictureRect PictureIn(int width, int height);
// The screen pixel under output pixel (x, y) of that output; false on the
// black border around the picture.
bool ScreenPixelAt(const PictureRect& picture, int x, int y, int& screenX, int& screenY);
// The scale of a first window: the largest whose window, with a frame of
// frameWidth by frameHeight around it, fits an area of areaWidth by
// areaHeight.
int FirstWindowScale(int areaWidth, int areaHeight, int frameWidth, int frameHeight);
