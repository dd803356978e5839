// Number texts, whole-number helpers and number parsing.
//
// Every number text and every parse takes the number settings it uses as a
// parameter (the program keeps its own with the rest of its state), never the
// C library's locale (Qt calls setlocale at start, so printf and strtod would
// follow the user's locale behind our back).
//
// Texts are UTF-8 std::strings.
#pragma once

#include <cstdint>
#include <string>

namespace common {

struct TFormatSettings {
    char32_t DecimalSeparator = U'.';
    char32_t ThousandSeparator = U',';
};

// The number settings of the user's regional settings (the LC_NUMERIC /
// LC_ALL / LANG locale; the user's regional settings on Windows): the first
// character of the locale's decimal symbol, "." when it gives none.
//
// The program keeps them in its state (FormatSettings) and fills them on the
// window's thread only: once at start-up before the window exists (app/*/),
// and again when the user changes the regional settings (the window's
// locale-change event, WM_SETTINGCHANGE "intl" on Windows), between two
// ticks. The still display compares the decimal separator with its last
// evaluation's, so a change shows from the next tick on.
TFormatSettings GetFormatSettings();

// Fixed-point number text (fixed format, precision up to 18, 0..18 decimal
// places): "-" for a negative result, the integer part without grouping,
// then, when digits > 0, the decimal separator and exactly `digits` decimals.
// Falls back to the general text with `precision` significant digits when the
// rounded value has more than `precision` digits before the separator.
// NaN gives "NAN", infinities "INF" and "-INF". Never a minus zero.
std::string FloatToStrF(double value, int precision, int digits, const TFormatSettings& settings);

// General number text: 15 significant digits, trailing zeros dropped,
// positional for decimal exponents -3..15, else scientific ("1E-5", "1,5E20").
std::string FloatToStr(double value, const TFormatSettings& settings);

// Upper-case hexadecimal of the value taken as unsigned 64 bits, padded with
// zeros to at least `digits` characters, never shortened.
std::string IntToHex(std::int64_t value, int digits);

// Round to nearest, an exact half to the even neighbour. A NaN or a value
// outside the int64 range raises "Ungültige Gleitkommaoperation".
std::int64_t Round(double value);
// Drops the fractional part toward zero.
double Int(double value);
// value - Int(value), by the floating-point rules: an infinity gives
// "Ungültige Gleitkommaoperation" (inf - inf), a quiet NaN stays NaN.
double Frac(double value);

// Converts a text to a number: blanks, optional sign, digits with an optional
// decimal separator (settings.DecimalSeparator only), optional exponent
// (digits read while the exponent so far is below 500; a mark without digits
// counts as exponent 0), blanks. Converted in
// extended precision, then stored as double: a number beyond the double range
// raises "Gleitkommaüberlauf"; a text that does not match, or a number beyond
// the extended range, raises "'<text>' ist kein gültiger Gleitkommawert".
double StrToFloat(const std::string& text, const TFormatSettings& settings);

// The conversion alone, before the store: returns false when the text does
// not match the syntax or the number is beyond the extended range.
bool TextToExtended(const std::string& text, long double& value, const TFormatSettings& settings);

// The UTF-8 encoding of one character.
std::string Utf8(char32_t c);

}  // namespace common
