#include "common/decimal_to_extended.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace common {

static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
              "long double must be the x87 extended type: 64-bit mantissa, 15-bit exponent");

namespace {

// ---------------------------------------------------------------------------
// Unsigned big integers: 32-bit limbs, least significant first, no leading
// zero limbs. Only what the conversion needs.

using Big = std::vector<std::uint32_t>;

void trim(Big& a)
{
    while (!a.empty() && a.back() == 0)
        a.pop_back();
}

// a = a * factor + addend
void mulAdd(Big& a, std::uint32_t factor, std::uint32_t addend)
{
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : a) {
        const std::uint64_t t = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        a.push_back(static_cast<std::uint32_t>(carry));
}

void shiftLeft(Big& a, std::size_t bits)
{
    if (a.empty())
        return;
    const std::size_t limbs = bits / 32;
    const unsigned rest = static_cast<unsigned>(bits % 32);
    if (rest != 0) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : a) {
            const std::uint32_t next = limb >> (32 - rest);
            limb = (limb << rest) | carry;
            carry = next;
        }
        if (carry != 0)
            a.push_back(carry);
    }
    a.insert(a.begin(), limbs, 0);
}

void shiftRightOne(Big& a)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint32_t high = i + 1 < a.size() ? a[i + 1] : 0;
        a[i] = (a[i] >> 1) | (high << 31);
    }
    trim(a);
}

int compare(const Big& a, const Big& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// a -= b, for a >= b.
void subtract(Big& a, const Big& b)
{
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t t = std::int64_t{a[i]} - borrow - (i < b.size() ? std::int64_t{b[i]} : 0);
        borrow = t < 0 ? 1 : 0;
        if (t < 0)
            t += std::int64_t{1} << 32;
        a[i] = static_cast<std::uint32_t>(t);
    }
    trim(a);
}

std::size_t bitLength(const Big& a)
{
    if (a.empty())
        return 0;
    std::size_t bits = (a.size() - 1) * 32;
    for (std::uint32_t top = a.back(); top != 0; top >>= 1)
        ++bits;
    return bits;
}

Big fromDigits(std::string_view digits)
{
    Big a;
    std::size_t i = 0;
    while (i < digits.size()) {
        std::uint32_t chunk = 0;
        std::uint32_t scale = 1;
        for (int k = 0; k < 9 && i < digits.size(); ++k, ++i) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
            scale *= 10;
        }
        mulAdd(a, scale, chunk);
    }
    trim(a);
    return a;
}

// a *= 5^n
void mulPow5(Big& a, long long n)
{
    constexpr std::uint32_t kPow5_13 = 1220703125;  // the largest power of 5 in 32 bits
    for (; n >= 13; n -= 13)
        mulAdd(a, kPow5_13, 0);
    std::uint32_t rest = 1;
    for (; n > 0; --n)
        rest *= 5;
    mulAdd(a, rest, 0);
}

// ---------------------------------------------------------------------------
// The x87 extended format: sign, 15-bit biased exponent, 64-bit mantissa with
// an explicit integer bit. Normal numbers have biased exponents 1..32766 and
// the integer bit set; subnormals have exponent 0, value mantissa x 2^-16445.

constexpr int kBias = 16383;
constexpr int kMaxBiased = 32766;
constexpr int kSubnormalLsb = -16445;  // binary exponent of the smallest subnormal

long double assemble(bool negative, int biasedExponent, std::uint64_t mantissa)
{
    unsigned char raw[sizeof(long double)] = {};
    const auto signExponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biasedExponent);
    std::memcpy(raw, &mantissa, 8);
    std::memcpy(raw + 8, &signExponent, 2);
    long double value = 0;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

// Decimal magnitudes that need no arithmetic: a value below 10^-4951 is less
// than half the smallest subnormal (about 1.8e-4951) and rounds to zero; one
// of 10^4933 or more lies beyond the largest extended value (about
// 1.19e4932).
constexpr long long kZeroBelowDecimalExponent = -4951;
constexpr long long kOverflowFromDecimalExponent = 4933;

}  // namespace

bool DecimalToExtended(bool negative, std::string_view digits, long long exponent, long double& value)
{
    // Leading zeros count for nothing, trailing zeros go into the exponent.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) {
        value = negative ? -0.0L : 0.0L;
        return true;
    }
    digits.remove_prefix(first);
    const std::size_t last = digits.find_last_not_of('0');
    exponent += static_cast<long long>(digits.size() - 1 - last);
    digits.remove_suffix(digits.size() - 1 - last);

    // The value lies in [10^(top - 1), 10^top).
    const long long top = static_cast<long long>(digits.size()) + exponent;
    if (top <= kZeroBelowDecimalExponent) {
        value = negative ? -0.0L : 0.0L;
        return true;
    }
    if (top - 1 >= kOverflowFromDecimalExponent)
        return false;

    // value = a / b x 2^binary, with a and b whole numbers.
    Big a = fromDigits(digits);
    Big b{1};
    if (exponent >= 0)
        mulPow5(a, exponent);
    else
        mulPow5(b, -exponent);
    long long binary = exponent;

    // Scale so that the quotient has 63 or 64 bits: a x 2^s / b lies in
    // [2^62, 2^64) for s = len(b) - len(a) + 63.
    const long long s = static_cast<long long>(bitLength(b)) - static_cast<long long>(bitLength(a)) + 63;
    if (s >= 0)
        shiftLeft(a, static_cast<std::size_t>(s));
    else
        shiftLeft(b, static_cast<std::size_t>(-s));
    binary -= s;

    // Long division, one quotient bit at a time; a ends as the remainder.
    std::uint64_t q = 0;
    Big divisor = b;
    shiftLeft(divisor, 63);
    for (int bit = 63; bit >= 0; --bit) {
        if (compare(a, divisor) >= 0) {
            subtract(a, divisor);
            q |= std::uint64_t{1} << bit;
        }
        shiftRightOne(divisor);
    }
    // One more bit when the quotient came out with 63.
    if ((q >> 63) == 0) {
        shiftLeft(a, 1);
        q <<= 1;
        if (compare(a, b) >= 0) {
            subtract(a, b);
            q |= 1;
        }
        binary -= 1;
    }
    // Now value = (q + a / b) x 2^binary with 2^63 <= q < 2^64 and a < b.
    // How the rest a / b compares with one half:
    shiftLeft(a, 1);
    const int restVersusHalf = compare(a, b);
    const bool restNonZero = !a.empty();

    const long long leading = binary + 63;  // binary exponent of the leading bit
    if (leading >= 1 - kBias) {
        // A normal number: keep all 64 bits.
        const bool up = restVersusHalf > 0 || (restVersusHalf == 0 && (q & 1) != 0);
        long long biased = leading + kBias;
        if (up) {
            if (q == std::numeric_limits<std::uint64_t>::max()) {
                q = std::uint64_t{1} << 63;
                ++biased;
            } else {
                ++q;
            }
        }
        if (biased > kMaxBiased)
            return false;
        value = assemble(negative, static_cast<int>(biased), q);
        return true;
    }

    // A subnormal: drop the bits below 2^-16445, then round on them and the rest.
    const long long drop = kSubnormalLsb - binary;  // 1 or more
    std::uint64_t kept = 0;
    bool up = false;
    if (drop <= 64) {
        const unsigned d = static_cast<unsigned>(drop);
        const std::uint64_t dropped = d == 64 ? q : q & ((std::uint64_t{1} << d) - 1);
        const std::uint64_t half = std::uint64_t{1} << (d - 1);
        kept = d == 64 ? 0 : q >> d;
        up = dropped > half || (dropped == half && (restNonZero || (kept & 1) != 0));
    }
    if (up)
        ++kept;
    // Rounding up from the largest subnormal gives the smallest normal number.
    const int biased = (kept >> 63) != 0 ? 1 : 0;
    value = assemble(negative, biased, kept);
    return true;
}

}  // namespace common
