// Number texts (general and fixed-point) and the whole-number helpers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "common/failure.h"
#include "common/numbers.h"
#include "tests/support/number_settings.h"

namespace {

using common::FloatToStr;
using common::FloatToStrF;
using velmorix_test::kSeparators;
using velmorix_test::SettingsWith;
using velmorix_test::withSeparator;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Expected texts are written with a comma for the decimal separator.
struct GeneralCase {
    double value;
    const char* text;
};

class GeneralText : public testing::TestWithParam<std::tuple<GeneralCase, char32_t>> {};

TEST_P(GeneralText, MatchesTable)
{
    const auto& [c, sep] = GetParam();
    const common::TFormatSettings settings = SettingsWith(sep);
    EXPECT_EQ(FloatToStr(c.value, settings), withSeparator(c.text, ',', sep)) << "value " << c.value;
}

const GeneralCase kGeneralCases[] = {
    // The worked examples.
    {0.001, "0,001"},
    {1, "1"},
    {12.3456, "12,3456"},
    {-0.0004, "-0,0004"},
    {0.00001, "1E-5"},
    {1e15, "1E15"},
    {1.5e20, "1,5E20"},
    // Positional from exponent -3 (0.0001 = 0.1E-3) up to 15 digits before the separator.
    {0.0001, "0,0001"},
    {0.000099, "9,9E-5"},
    {-1.5e-7, "-1,5E-7"},
    {1e14, "100000000000000"},
    {999999999999999, "999999999999999"},
    {123456.5, "123456,5"},
    // 15 significant digits; rounding up may carry into a new digit.
    {123456789012345.6, "123456789012346"},
    {999999999999999.875, "1E15"},
    {2.0 / 3.0, "0,666666666666667"},
    {0.1 + 0.2, "0,3"},
    {-2.5e-300, "-2,5E-300"},
    // First rounded to 18 digits (...14500), then to 15: the tie rounds up.
    {1.000000000000145, "1,00000000000015"},
    {DBL_MAX, "1,79769313486232E308"},
    {5e-324, "4,94065645841247E-324"},
    // Zero of either sign, NaN and infinities.
    {0.0, "0"},
    {-0.0, "0"},
    {kNaN, "NAN"},
    {-kNaN, "NAN"},
    {kInf, "INF"},
    {-kInf, "-INF"},
};

INSTANTIATE_TEST_SUITE_P(Table, GeneralText,
                         testing::Combine(testing::ValuesIn(kGeneralCases), testing::ValuesIn(kSeparators)));

struct FixedCase {
    double value;
    int digits;
    const char* text;
};

class FixedText : public testing::TestWithParam<std::tuple<FixedCase, char32_t>> {};

TEST_P(FixedText, MatchesTable)
{
    const auto& [c, sep] = GetParam();
    const common::TFormatSettings settings = SettingsWith(sep);
    EXPECT_EQ(FloatToStrF(c.value, 18, c.digits, settings), withSeparator(c.text, ',', sep))
        << "value " << c.value << ", " << c.digits << " decimals";
}

const FixedCase kFixedCases[] = {
    // The worked examples, 3 decimals.
    {0.001, 3, "0,001"},
    {1, 3, "1,000"},
    {12.3456, 3, "12,346"},
    {-0.0004, 3, "0,000"},
    {0.00001, 3, "0,000"},
    {1e15, 3, "1000000000000000,000"},
    {1.5e20, 3, "1,5E20"},
    // Ties round away from zero, also where the binary value lies a hair off.
    {0.0625, 3, "0,063"},
    {-0.0625, 3, "-0,063"},
    {0.25, 1, "0,3"},
    {0.5, 0, "1"},
    {2.5, 0, "3"},
    {-2.5, 0, "-3"},
    {0.49, 0, "0"},
    {0.0005, 3, "0,001"},
    {-0.0005, 3, "-0,001"},
    // Carry through all digits.
    {0.9996, 3, "1,000"},
    {-9.9996, 3, "-10,000"},
    // Minus zero never shows.
    {-0.0, 3, "0,000"},
    {-0.0, 0, "0"},
    {-1e-20, 18, "0,000000000000000000"},
    // 5e-19 rounds up into the last of 18 decimals, 1.5e-18 is 1.4999...e-18.
    {5e-19, 18, "0,000000000000000001"},
    {1.5e-18, 18, "0,000000000000000001"},
    {1.5e-18, 17, "0,00000000000000000"},
    // No grouping.
    {1234567.5, 2, "1234567,50"},
    // 18 significant digits at most; later places are zeros.
    {123456789012345.6, 1, "123456789012345,6"},
    {123456789012345.6, 3, "123456789012345,594"},
    {123456789012345678.0, 2, "123456789012345680,00"},
    {0.1, 18, "0,100000000000000006"},
    // More than 18 digits before the separator: the general text with 18 digits.
    {999999999999999872.0, 0, "999999999999999872"},
    {999999999999999872.0, 3, "999999999999999872,000"},
    {1e18, 0, "1E18"},
    {1e18, 3, "1E18"},
    {-1e18, 18, "-1E18"},
    {1.2345678901234568e25, 2, "1,23456789012345682E25"},
    {DBL_MAX, 3, "1,79769313486231571E308"},
    // NaN and infinities.
    {kNaN, 3, "NAN"},
    {kInf, 0, "INF"},
    {-kInf, 18, "-INF"},
};

INSTANTIATE_TEST_SUITE_P(Table, FixedText,
                         testing::Combine(testing::ValuesIn(kFixedCases), testing::ValuesIn(kSeparators)));

// Every number of decimals for one value: 12.3456 is 12.3455999999999992...
// at 18 digits, so the text rounds up at 5 to 14 decimals and shows the
// binary error from 15 on.
TEST(FixedTextDigits, EveryNumberOfDecimals)
{
    const common::TFormatSettings settings = SettingsWith(U',');
    const char* const expected[19] = {
        "12",
        "12,3",
        "12,35",
        "12,346",
        "12,3456",
        "12,34560",
        "12,345600",
        "12,3456000",
        "12,34560000",
        "12,345600000",
        "12,3456000000",
        "12,34560000000",
        "12,345600000000",
        "12,3456000000000",
        "12,34560000000000",
        "12,345599999999999",
        "12,3455999999999992",
        "12,34559999999999920",
        "12,345599999999999200",
    };
    for (int d = 0; d <= 18; ++d)
        EXPECT_EQ(FloatToStrF(12.3456, 18, d, settings), expected[d]) << d << " decimals";
}

// A small negative value keeps its sign only once a non-zero digit shows.
TEST(FixedTextDigits, SmallNegativeValue)
{
    const common::TFormatSettings settings = SettingsWith(U'.');
    EXPECT_EQ(FloatToStrF(-0.0004, 18, 0, settings), "0");
    EXPECT_EQ(FloatToStrF(-0.0004, 18, 3, settings), "0.000");
    EXPECT_EQ(FloatToStrF(-0.0004, 18, 4, settings), "-0.0004");
    // 0.00045 is 0.000449999... in binary: no tie, rounds down.
    EXPECT_EQ(FloatToStrF(-0.00045, 18, 4, settings), "-0.0004");
}

struct HexCase {
    std::int64_t value;
    int digits;
    const char* text;
};

class HexText : public testing::TestWithParam<HexCase> {};

TEST_P(HexText, MatchesTable)
{
    const HexCase& c = GetParam();
    EXPECT_EQ(common::IntToHex(c.value, c.digits), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, HexText,
                         testing::Values(HexCase{255, 2, "FF"}, HexCase{255, 4, "00FF"}, HexCase{0xBEEF, 2, "BEEF"},
                                         HexCase{10, 0, "A"}, HexCase{0, 0, "0"}, HexCase{0, 3, "000"},
                                         HexCase{-1, 4, "FFFFFFFFFFFFFFFF"},
                                         HexCase{std::numeric_limits<std::int64_t>::min(), 1, "8000000000000000"},
                                         HexCase{0xF0C6, 4, "F0C6"}));

struct RoundCase {
    double value;
    std::int64_t result;
};

class RoundValue : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundValue, ToNearestHalfToEven)
{
    const RoundCase& c = GetParam();
    EXPECT_EQ(common::Round(c.value), c.result) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Table, RoundValue,
                         testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                                         RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2},
                                         RoundCase{2.4999999999999996, 2},
                                         // The largest double below 0.5: adding 0.5 and flooring would give 1.
                                         RoundCase{0.49999999999999994, 0}, RoundCase{-0.49999999999999994, 0},
                                         RoundCase{1.0000000000000002, 1},
                                         RoundCase{4503599627370497.0, 4503599627370497},
                                         RoundCase{-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
                                         RoundCase{9223372036854774784.0, 9223372036854774784}));

TEST(RoundValue, OutsideInt64OrNaNIsInvalid)
{
    for (double v : {9223372036854775808.0, -9223372036854777856.0, 1e300, kInf, -kInf, kNaN}) {
        try {
            (void)common::Round(v);
            ADD_FAILURE() << "no failure for " << v;
        } catch (const common::Failure& f) {
            EXPECT_STREQ(f.what(), common::kInvalidOp) << v;
        }
    }
}

TEST(IntFrac, TowardZero)
{
    EXPECT_EQ(common::Int(2.7), 2.0);
    EXPECT_EQ(common::Int(-2.7), -2.0);
    EXPECT_EQ(common::Frac(2.75), 0.75);
    EXPECT_EQ(common::Frac(-2.75), -0.75);
    EXPECT_EQ(common::Frac(-2.7), -2.7 + 2.0);
    EXPECT_EQ(common::Int(1e300), 1e300);
    EXPECT_EQ(common::Frac(1e300), 0.0);
    EXPECT_EQ(common::Int(-kInf), -kInf);
    EXPECT_TRUE(std::isnan(common::Frac(kNaN)));
}

// inf - inf inside Frac is an invalid operation.
TEST(IntFrac, FracOfInfinityIsInvalid)
{
    try {
        (void)common::Frac(kInf);
        ADD_FAILURE() << "no failure";
    } catch (const common::Failure& f) {
        EXPECT_STREQ(f.what(), common::kInvalidOp);
    }
}

}  // namespace
