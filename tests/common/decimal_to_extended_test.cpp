// The decimal to extended conversion rounds correctly where it is hardest:
// exactly between two extended numbers, and a hair above or below, for
// normal numbers across the whole range and for subnormals.
//
// The values are made here exactly, with a small decimal big-number of the
// test's own, and the expected results follow from their construction
// alone. (No C library serves as the reference here: mingw-w64's strtold
// rounds some long subnormal texts wrongly.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/decimal_to_extended.h"

namespace {

// A natural number in base 10^9, least significant first.
struct Decimal {
    std::vector<std::uint64_t> limbs;

    explicit Decimal(std::uint64_t value)
    {
        do {
            limbs.push_back(value % 1000000000);
            value /= 1000000000;
        } while (value != 0);
    }

    void multiply(std::uint64_t factor)  // factor < 2^32
    {
        std::uint64_t carry = 0;
        for (std::uint64_t& limb : limbs) {
            const std::uint64_t t = limb * factor + carry;
            limb = t % 1000000000;
            carry = t / 1000000000;
        }
        while (carry != 0) {
            limbs.push_back(carry % 1000000000);
            carry /= 1000000000;
        }
    }

    std::string digits() const
    {
        std::string text = std::to_string(limbs.back());
        for (std::size_t i = limbs.size() - 1; i-- > 0;) {
            const std::string part = std::to_string(limbs[i]);
            text += std::string(9 - part.size(), '0') + part;
        }
        return text;
    }
};

// d x 2^k as decimal digits x 10^exponent, exactly: multiplied by 2^k, or
// by 5^-k with the exponent -k.
void scaleByPowerOfTwo(Decimal d, int k, std::string& digits, long long& exponent)
{
    for (int n = k; n > 0; n -= std::min(n, 30))
        d.multiply(std::uint64_t{1} << std::min(n, 30));
    for (int n = -k; n > 0; n -= std::min(n, 13)) {
        std::uint64_t power = 1;
        for (int i = 0; i < std::min(n, 13); ++i)
            power *= 5;
        d.multiply(power);
    }
    exponent = k < 0 ? k : 0;
    digits = d.digits();
}

void exactly(std::uint64_t odd, int k, std::string& digits, long long& exponent)
{
    scaleByPowerOfTwo(Decimal(odd), k, digits, exponent);
}

// (2m + 1) x 2^(e - 1): the midpoint between m x 2^e and (m + 1) x 2^e.
void midpoint(std::uint64_t m, int e, std::string& digits, long long& exponent)
{
    Decimal d(m);
    d.multiply(2);
    d.limbs[0] += 1;  // 2m is even: no carry
    scaleByPowerOfTwo(d, e - 1, digits, exponent);
}

// One below the last digit, continued by nines: a hair less than `digits`.
std::string justBelow(std::string digits)
{
    std::size_t i = digits.size();
    while (digits[--i] == '0')
        digits[i] = '9';
    --digits[i];
    return digits + "999999999999";
}

long double convert(const std::string& digits, long long exponent)
{
    long double value = -1;
    EXPECT_TRUE(common::DecimalToExtended(false, digits, exponent, value)) << digits << "e" << exponent;
    return value;
}

// The midpoint between m x 2^e and (m + 1) x 2^e is (2m + 1) x 2^(e - 1).
// Ties go to the even mantissa; a hair more rounds up, a hair less down.
TEST(DecimalToExtended, MidpointsOfNormalNumbersRoundToEven)
{
    std::mt19937_64 random(4711);
    for (int round = 0; round < 300; ++round) {
        const std::uint64_t m = random() | (std::uint64_t{1} << 63);
        // Mostly moderate exponents, some near both ends of the range.
        const int e =
            round % 10 == 0 ? static_cast<int>(random() % 32000) - 16445 : static_cast<int>(random() % 400) - 200;
        if (m == UINT64_MAX)
            continue;  // m + 1 would need a 65th bit
        std::string digits;
        long long exponent = 0;
        midpoint(m, e, digits, exponent);

        if (e + 63 > 16383 || e + 63 < -16382)
            continue;  // beyond the normal range
        const long double lower = std::ldexp(static_cast<long double>(m), e);
        const long double upper = std::ldexp(static_cast<long double>(m + 1), e);
        const long double even = (m & 1) == 0 ? lower : upper;
        EXPECT_EQ(convert(digits, exponent), even) << "midpoint of m=" << m << " e=" << e;
        EXPECT_EQ(convert(digits + "000000000001", exponent - 12), upper) << "above m=" << m << " e=" << e;
        EXPECT_EQ(convert(justBelow(digits), exponent - 12), lower) << "below m=" << m << " e=" << e;
    }
}

// Subnormals, odd x 2^-(16445 + s): on the grid of the smallest subnormal,
// 2^-16445, the value is odd / 2^s, rounded to a whole number of steps (the
// largest subnormal rounds up to the smallest normal number, 2^63 steps).
// With s from 64 on the value lies at or below half a step.
TEST(DecimalToExtended, SubnormalsRoundOnTheirGrid)
{
    std::mt19937_64 random(815);
    for (int round = 0; round < 200; ++round) {
        const std::uint64_t odd = (random() >> (random() % 64)) | 1;
        const int s = 1 + static_cast<int>(random() % 66);
        std::string digits;
        long long exponent = 0;
        exactly(odd, -16445 - s, digits, exponent);

        const std::uint64_t steps = s >= 64 ? 0 : odd >> s;
        const std::uint64_t rest = s >= 64 ? odd : odd & ((std::uint64_t{1} << s) - 1);
        const bool aboveHalf = s <= 64 && rest > (std::uint64_t{1} << (s - 1));
        const bool atHalf = s <= 64 && rest == (std::uint64_t{1} << (s - 1));
        const std::uint64_t nearest = steps + (aboveHalf || (atHalf && (steps & 1) != 0) ? 1 : 0);
        const std::uint64_t above = steps + (aboveHalf || atHalf ? 1 : 0);
        const std::uint64_t below = steps + (aboveHalf ? 1 : 0);

        const auto inSteps = [](long double v) { return std::ldexp(v, 16445); };
        const std::string what = std::to_string(odd) + " / 2^(16445 + " + std::to_string(s) + ")";
        EXPECT_EQ(inSteps(convert(digits, exponent)), static_cast<long double>(nearest)) << what;
        EXPECT_EQ(inSteps(convert(digits + "000000000001", exponent - 12)), static_cast<long double>(above))
            << "above " << what;
        EXPECT_EQ(inSteps(convert(justBelow(digits), exponent - 12)), static_cast<long double>(below))
            << "below " << what;
    }
}

TEST(DecimalToExtended, EdgesOfTheRange)
{
    long double v = 0;
    // The smallest subnormal, 2^-16445, and half of it (a tie, to even: 0).
    std::string digits;
    long long exponent = 0;
    exactly(1, -16445, digits, exponent);
    ASSERT_TRUE(common::DecimalToExtended(false, digits, exponent, v));
    EXPECT_EQ(v, std::ldexp(1.0L, -16445));
    exactly(1, -16446, digits, exponent);
    ASSERT_TRUE(common::DecimalToExtended(true, digits, exponent, v));
    EXPECT_EQ(v, 0.0L);
    EXPECT_TRUE(std::signbit(v));
    ASSERT_TRUE(common::DecimalToExtended(false, digits + "1", exponent - 1, v));
    EXPECT_EQ(v, std::ldexp(1.0L, -16445));
    // The largest extended value, and the midpoint above it, which overflows.
    ASSERT_TRUE(common::DecimalToExtended(false, "118973149535723176502", 4912, v));
    EXPECT_EQ(v, LDBL_MAX);
    std::string top;
    midpoint(UINT64_MAX, 16383 - 63, top, exponent);
    v = 42;
    EXPECT_FALSE(common::DecimalToExtended(false, top, exponent, v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(common::DecimalToExtended(false, justBelow(top), exponent - 12, v));
    EXPECT_EQ(v, LDBL_MAX);
    // Zeros: no digits, only zeros, or far too small.
    for (const char* zeros : {"", "0", "000"}) {
        ASSERT_TRUE(common::DecimalToExtended(true, zeros, 7, v));
        EXPECT_EQ(v, 0.0L);
        EXPECT_TRUE(std::signbit(v));
    }
    ASSERT_TRUE(common::DecimalToExtended(false, "99999", -4956, v));
    EXPECT_EQ(v, 0.0L);
}

}  // namespace
