// Sets the decimal separator of the number settings for one test and puts the
// previous settings back afterwards.
#pragma once

#include <string>

#include "common/numbers.h"

namespace velmorix_test {

class SeparatorGuard {
public:
    explicit SeparatorGuard(char32_t decimal) : saved_(common::FormatSettings) {
        common::FormatSettings.DecimalSeparator = decimal;
    }
    ~SeparatorGuard() { common::FormatSettings = saved_; }
    SeparatorGuard(const SeparatorGuard&) = delete;
    SeparatorGuard& operator=(const SeparatorGuard&) = delete;

private:
    common::TFormatSettings saved_;
};

// Replaces every `placeholder` in a text by the UTF-8 form of `separator`.
inline std::string withSeparator(std::string text, char placeholder, char32_t separator) {
    const std::string sep = common::Utf8(separator);
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + sep.size()))
        text.replace(at, 1, sep);
    return text;
}

// The separators the tables run with: point, comma and the one-character but
// two-byte Arabic decimal separator U+066B.
inline constexpr char32_t kSeparators[] = {U'.', U',', U'\u066B'};

}  // namespace velmorix_test
