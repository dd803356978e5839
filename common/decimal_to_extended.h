// Conversion of a decimal number to the nearest extended value (the x87
// 80-bit type with a 64-bit mantissa), correctly rounded to nearest with ties
// to even, subnormals included.
//
// Exact integer arithmetic only, the same on every platform: the result
// depends neither on the C library's locale nor on its strtold (Microsoft's
// has no extended precision, and mingw-w64's rounds some long subnormal
// texts wrongly) nor on the floating-point unit's rounding or precision.
#pragma once

#include <string_view>

namespace common {

// The value -digits x 10^exponent when `negative`, else digits x 10^exponent.
// `digits` holds decimal digits only (possibly none, meaning 0). Returns
// false, leaving `value` alone, when the magnitude rounds beyond the
// extended range; a magnitude too small becomes the nearest subnormal or a
// zero of the right sign.
bool DecimalToExtended(bool negative, std::string_view digits, long long exponent, long double& value);

}  // namespace common
