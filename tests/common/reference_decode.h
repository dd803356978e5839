// An independent decoding of number texts, for cross-checks of TextToExtended:
// the syntax as a regular expression, the exponent rule stated on the
// exponent's significant digits, and the value from the C library's own
// conversion (glibc's strtold_l in the C locale; on Windows mingw-w64's
// strtold, in the C locale that a test process keeps).
#pragma once

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>

#include "common/numbers.h"

namespace velmorix_test {

// The C library's conversion of a plain number text ([-]digits.digits e[-]digits)
// to the nearest extended value.
inline long double libraryStrtold(const std::string& plain, char** end)
{
#ifdef _WIN32
    return strtold(plain.c_str(), end);
#else
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtold_l(plain.c_str(), end, c);
#endif
}

inline std::string regexEscape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// The value of a text under the given decimal separator, or nothing when the
// text is not a number or lies beyond the extended range. Meant for texts of
// modest length (std::regex recurses per character).
inline std::optional<long double> referenceDecode(const std::string& text, char32_t separator)
{
    static char32_t builtFor = 0;
    static std::regex syntax;
    if (builtFor != separator) {
        syntax = std::regex("^ *([+-]?)([0-9]*)(" + regexEscape(common::Utf8(separator)) +
                            "([0-9]*))?(?:[eE]([+-]?)([0-9]*))? *$");
        builtFor = separator;
    }
    std::smatch m;
    if (!std::regex_match(text, m, syntax))
        return std::nullopt;
    if (m[2].length() == 0 && !m[3].matched)
        return std::nullopt;
    // Exponent digits are read while the exponent is below 500: with leading
    // zeros removed, at most three digits, or four whose first three are < 500.
    std::string exponent = m[6].str();
    exponent.erase(0, exponent.find_first_not_of('0') == std::string::npos ? exponent.size()
                                                                           : exponent.find_first_not_of('0'));
    if (exponent.size() > 4 || (exponent.size() == 4 && std::stoi(exponent.substr(0, 3)) >= 500))
        return std::nullopt;
    const std::string plain = m[1].str() + (m[2].length() ? m[2].str() : "0") + "." + m[4].str() + "e" + m[5].str() +
                              (exponent.empty() ? "0" : exponent);
    char* end = nullptr;
    const long double v = libraryStrtold(plain, &end);
    if (*end != '\0' || std::isinf(v))
        return std::nullopt;
    return v;
}

}  // namespace velmorix_test
