#pragma once

#include <QRect>

class QWidget;

// Positions and sizes of the window design are in twips; Qt works in
// device-independent pixels (96 dpi, 15 twips each) and scales those for HiDPI.
namespace edorix::platform::ui {

constexpr int kTwipsPerPixel = 15;

// Converts twips to device-independent pixels, rounding to the nearest pixel.
constexpr int px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// Places a widget at left, top with width × height, all in twips, relative to its parent.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

}  // namespace edorix::platform::ui
