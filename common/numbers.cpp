/*
 * Turns doubles into text and text into doubles without consulting the C locale. Formatting first
 * expands the magnitude to 18 decimal digits with an exponent, then rounds that digit string to
 * the wanted length and lays it out around the separator from the caller's settings. Fixed-point
 * output hands over to the general form when the integer part grows too long. Parsing goes the
 * other way: it gathers one digit string and a power of ten, and leaves the binary conversion to
 * DecimalToExtended. The functions share no mutable state; failures surface as Failure or, in
 * TextToExtended, as false.
 */
#include "common/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "common/decimal_to_extended.h"
#include "common/failure.h"
#include "common/fp.h"

namespace common {

namespace {

// The decimal digits of a magnitude: value = 0.d1d2...dn * 10^exponent, with
// no trailing zeros; no digits at all means zero.
struct Decimal {
    // Set from the sign bit, so it is also true for minus zero; code that prints a sign has to
    // check that digits remain.
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

void dropTrailingZeros(Decimal& d)
{
    const auto last = d.digits.find_last_not_of('0');
    // When nothing but zeros is left, the string becomes empty, which is the form for zero.
    d.digits.erase(last == std::string::npos ? 0 : last + 1);
}

// The magnitude rounded to nearest at 18 significant digits.
Decimal decimal18(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0)
        return d;
    // The longest result, such as one ending in e-308, takes 24 characters, so the conversion
    // cannot run out of room.
    char buf[64];
    // d.ddddddddddddddddde[+-]xx: 1 + 17 = 18 significant digits.
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    // The added 1 moves the point in front of the first digit: 1234.5 prints as 1.2345...e+03 and
    // becomes digits 12345 with exponent 4.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    dropTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits; a first cut digit of 5 or more rounds the
// kept digits up (away from zero), otherwise they are truncated.
void roundTo(Decimal& d, int keep)
{
    // A negative count means the value lies below a tenth of the last place shown, so it can only
    // round to zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const auto k = static_cast<std::size_t>(keep);
    if (k >= d.digits.size())
        return;
    const bool up = d.digits[k] >= '5';
    d.digits.erase(k);
    if (up) {
        std::size_t i = d.digits.size();
        // The carry runs left through the nines. With 0.9996 and keep 3, 999 turns into 000, a 1
        // goes in front and the exponent rises by one, giving 1. With keep 0 the same path turns
        // 0.6 into 1.
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent += 1;
        } else {
            d.digits[i - 1] = static_cast<char>(d.digits[i - 1] + 1);
        }
    }
    dropTrailingZeros(d);
}

// NaN and infinities in the texts of both formats; empty for finite values.
std::string specialText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return {};
}

std::string generalText(double value, int precision, const TFormatSettings& settings)
{
    if (auto special = specialText(value); !special.empty())
        return special;
    Decimal d = decimal18(value);
    roundTo(d, precision);
    // Returning before the sign is looked at keeps minus zero from printing as "-0".
    if (d.digits.empty())
        return "0";
    const std::string sep = Utf8(settings.DecimalSeparator);
    const std::string& digits = d.digits;
    const int n = static_cast<int>(digits.size());
    const int e = d.exponent;
    std::string out = d.negative ? "-" : "";
    // The exponent here is one higher than in scientific notation: 0.0001 has -3 and stays
    // positional, while 0.00001 has -4 and becomes 1E-5.
    if (e >= -3 && e <= precision) {
        if (e <= 0) {
            out += "0" + sep + std::string(static_cast<std::size_t>(-e), '0') + digits;
        } else if (n <= e) {
            // A whole number whose trailing zeros were dropped gets them back: digits 12 with
            // exponent 4 print as 1200.
            out += digits + std::string(static_cast<std::size_t>(e - n), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(e)) + sep + digits.substr(static_cast<std::size_t>(e));
        }
    } else {
        out += digits.substr(0, 1);
        if (n > 1)
            out += sep + digits.substr(1);
        out += "E" + std::to_string(e - 1);
    }
    return out;
}

// Requires a %s in kConvertError; without one, replace throws std::out_of_range. The text is
// inserted literally, so percent signs in it do no harm.
std::string convertError(const std::string& text)
{
    std::string message = kConvertError;
    const auto at = message.find("%s");
    message.replace(at, 2, text);
    return message;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Utf8(char32_t c)
{
    std::string out;
    // Surrogates and values past the Unicode range have no UTF-8 form and become the replacement
    // character U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string FloatToStrF(double value, int precision, int digits, const TFormatSettings& settings)
{
    if (auto special = specialText(value); !special.empty())
        return special;
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    if (digits < 0)
        digits = 0;
    if (digits > 18)
        digits = 18;

    Decimal d = decimal18(value);
    if (!d.digits.empty()) {
        // The digits to keep are those before the separator plus the decimals: 12.375 with two
        // decimals keeps 4, giving 12.38. The length check must follow the rounding, since a carry
        // can lengthen the integer part, as when 999.6 becomes 1000.
        roundTo(d, std::min(precision, d.exponent + digits));
        // Too many digits before the separator for the fixed form.
        if (!d.digits.empty() && d.exponent > precision)
            return generalText(value, precision, settings);
    }

    const int e = d.digits.empty() ? 0 : d.exponent;
    const int n = static_cast<int>(d.digits.size());
    // Positions outside the stored digits read as zero, which fills in both dropped trailing zeros
    // and leading ones: 0.05 has exponent -1, so its first decimal asks for index -1.
    auto digitAt = [&](int i) { return i >= 0 && i < n ? d.digits[static_cast<std::size_t>(i)] : '0'; };

    std::string out = d.negative && !d.digits.empty() ? "-" : "";
    if (e <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < e; ++i)
            out += digitAt(i);
    }
    if (digits > 0) {
        out += Utf8(settings.DecimalSeparator);
        for (int i = 0; i < digits; ++i)
            out += digitAt(e + i);
    }
    return out;
}

// Fifteen digits hide binary noise, so 0.1 + 0.2 prints as 0.3, but the text need not read back as
// the identical double.
std::string FloatToStr(double value, const TFormatSettings& settings) { return generalText(value, 15, settings); }

std::string IntToHex(std::int64_t value, int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Unsigned shifting brings in zeros, so the loop also ends for negative values; -1 gives
    // sixteen F's.
    auto u = static_cast<std::uint64_t>(value);
    std::string out;
    do {
        out.insert(out.begin(), kHex[u & 0xF]);
        u >>= 4;
    } while (u != 0);
    if (digits > 0 && out.size() < static_cast<std::size_t>(digits))
        out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
    return out;
}

std::int64_t Round(double value)
{
    if (std::isnan(value))
        throw Failure(kInvalidOp);
    // Independent of the FPU's rounding mode: floor, then look at the rest.
    double r = std::floor(value);
    const double rest = value - r;  // exact for every finite double
    // Since floor goes downward, the same test serves negative values: -2.5 gives r = -3 and rest
    // 0.5, and the odd r moves up to -2. 2.5 stays at 2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0))
        r += 1;
    // The int64 range is [-2^63, 2^63); both edges are exact doubles.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw Failure(kInvalidOp);
    // The range check has to come first, because converting an out-of-range double to an integer
    // is undefined behaviour.
    return static_cast<std::int64_t>(r);
}

double Int(double value) { return std::trunc(value); }

// The result carries the sign of the value: -2.75 gives -0.75.
double Frac(double value) { return fp::store(fp::sub(value, Int(value))); }

bool TextToExtended(const std::string& text, long double& value, const TFormatSettings& settings)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // The number is digits x 10^exponent: the integer and fraction digits in
    // a row, the exponent lowered by the count of fraction digits.
    std::string digits;
    long long exponent = 0;
    const std::size_t intStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    const bool anyDigit = i > intStart;
    digits.append(text, intStart, i - intStart);

    bool separator = false;
    const std::string sep = Utf8(settings.DecimalSeparator);
    // At the end of the text i equals n, which compare accepts and reports as no match.
    if (text.compare(i, sep.size(), sep) == 0) {
        separator = true;
        i += sep.size();
        const std::size_t fracStart = i;
        while (i < n && isDigit(text[i]))
            ++i;
        digits.append(text, fracStart, i - fracStart);
        // With a comma as separator, "1,25E3" gives digits 125 and exponent -2, then +3 makes it
        // 1, so 125 x 10^1 = 1250.
        exponent -= static_cast<long long>(i - fracStart);
    }
    // A separator alone passes this test, so DecimalToExtended may receive an empty digit string.
    if (!anyDigit && !separator)
        return false;

    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        // Digits are taken only while the exponent so far is below 500; a
        // digit that is left over makes the whole text invalid.
        int written = 0;
        // The limit is tested before each digit, so 4999 is still read and is the largest possible
        // result, while 5000 is rejected; the int cannot overflow.
        while (i < n && isDigit(text[i]) && written < 500) {
            written = written * 10 + (text[i] - '0');
            ++i;
        }
        if (i < n && isDigit(text[i]))
            return false;
        exponent += negativeExponent ? -written : written;
    }

    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return false;

    // Beyond the extended range the text is no number.
    return DecimalToExtended(negative, digits, exponent, value);
}

double StrToFloat(const std::string& text, const TFormatSettings& settings)
{
    long double value = 0;
    if (!TextToExtended(text, value, settings))
        throw Failure(convertError(text));
    // Narrowing to double happens only here, after the syntax and extended range have been
    // accepted.
    return fp::store(value);
}

}  // namespace common
