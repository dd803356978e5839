// Numbers in the simulator's texts (call log, warnings): always with a
// decimal point, whatever locale the program that loaded the library has
// set (a Qt program sets the user's).
#pragma once

#include <charconv>
#include <string>

namespace sim {

// The shortest text that reads back as the same value: 1, 2.5, 1e+20, nan.
inline std::string NumberText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Fixed point with `decimals` decimals: 0.026.
inline std::string FixedText(double value, int decimals)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

// A whole number: 150.
template <typename Integer>
std::string WholeText(Integer value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace sim
