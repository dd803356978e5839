// The separators of the user's regional settings, read from the platform:
// the locale of the environment on Linux, the regional settings of the user
// on Windows. Used by GetFormatSettings only.
#pragma once

namespace common {

// The first character of each symbol, or 0 where the platform gives none.
struct Separators {
    char32_t decimal = 0;
    char32_t thousands = 0;
};

Separators UserSeparators();

}  // namespace common
