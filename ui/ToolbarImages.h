// The toolbar's button images: ten 16 x 15 pictures side by side in one 160 x 15 strip, in
// button order (New, Open, Save, Life, Wall, Wall Life, Evolution 1, Evolution N,
// Evolution Infinity, About), drawn in the 16-colour palette.
#pragma once

#include <QImage>

constexpr int kToolbarImageWidth = 16;
constexpr int kToolbarImageHeight = 15;
constexpr int kToolbarImageCount = 10;

QImage ToolbarStrip();
// One image of the strip, 0 to 9.
QImage ToolbarImage(int index);
