#include "ui/description/icon.h"

namespace ui {

namespace {

struct Rect {
    int left, top, width, height;
};

void Fill(IconPixels& pixels, Rect r, measure::Colour colour)
{
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
            pixels[static_cast<std::size_t>(y * kIconSize + x)] = colour;
}

IconPixels Draw()
{
    constexpr measure::Colour kBackground{0, 64, 128};
    constexpr measure::Colour kScale{220, 220, 220};
    constexpr measure::Colour kMark{0, 0, 0};
    IconPixels pixels;
    pixels.fill(kBackground);
    Fill(pixels, {3, 20, 26, 6}, kScale);
    // Graduation: every third pixel, long and short marks alternating.
    for (int x = 4; x < 29; x += 3)
        Fill(pixels, {x, 20, 1, x % 2 ? 3 : 5}, kMark);
    // The reading head in status green, its pointer touching the scale.
    Fill(pixels, {12, 6, 8, 12}, measure::kStatusGreen);
    Fill(pixels, {15, 17, 2, 3}, kMark);
    return pixels;
}

}  // namespace

const IconPixels& WindowIconPixels()
{
    static const IconPixels pixels = Draw();
    return pixels;
}

}  // namespace ui
