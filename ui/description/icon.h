// The window's icon: a scale with a reading head, 32 x 32 pixels in 24-bit
// colour. Each front end makes its toolkit's icon from these pixels.
#pragma once

#include <array>

#include "measure/controls.h"

namespace ui {

inline constexpr int kIconSize = 32;

// Row by row from the top left corner.
using IconPixels = std::array<measure::Colour, kIconSize * kIconSize>;

const IconPixels& WindowIconPixels();

}  // namespace ui
