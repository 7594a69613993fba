#pragma once
// A picture made with every screen service, drawn the same on every
// raster: by SCENE.COM into the EGA planes, by the tests into the array.

// Draws it on a screen just entered.
void DrawScene();
