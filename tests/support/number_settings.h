// Number settings for the tests' cases: each case passes the settings it
// runs with, as the program passes its state's.
#pragma once

#include <string>

#include "common/numbers.h"

namespace velmorix_test {

// Number settings with `decimal` as the decimal separator and, as the
// user's settings always have, a thousands separator that differs from it.
inline common::TFormatSettings SettingsWith(char32_t decimal)
{
    return {.DecimalSeparator = decimal, .ThousandSeparator = decimal == U',' ? U'.' : U','};
}

// Replaces every `placeholder` in a text by the UTF-8 form of `separator`.
inline std::string withSeparator(std::string text, char placeholder, char32_t separator)
{
    const std::string sep = common::Utf8(separator);
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + sep.size()))
        text.replace(at, 1, sep);
    return text;
}

// The separators the tables run with: point, comma and the one-character but
// two-byte Arabic decimal separator U+066B.
inline constexpr char32_t kSeparators[] = {U'.', U',', U'\u066B'};

}  // namespace velmorix_test
