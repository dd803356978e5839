// Number parsing: the syntax, the exponent rule, the two ranges, the exact
// failure messages, and randomized cross-checks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "common/failure.h"
#include "common/numbers.h"
#include "reference_decode.h"
#include "tests/support/number_settings.h"

namespace {

using common::StrToFloat;
using velmorix_test::kSeparators;
using velmorix_test::referenceDecode;
using velmorix_test::SettingsWith;
using velmorix_test::withSeparator;

// In the tables '#' stands for the decimal separator of the case's settings.
constexpr char kSep = '#';

std::string conversionError(const std::string& text) { return "'" + text + "' ist kein gültiger Gleitkommawert"; }

// The failure message of StrToFloat, or "" when it returns a value.
std::string failureOf(const std::string& text, const common::TFormatSettings& settings)
{
    try {
        (void)StrToFloat(text, settings);
    } catch (const common::Failure& f) {
        return f.what();
    }
    return "";
}

// A separator that is never the settings' one.
char32_t otherSeparator(char32_t sep) { return sep == U'.' ? U',' : U'.'; }

struct ValidCase {
    const char* text;
    double value;
};

class ValidText : public testing::TestWithParam<std::tuple<ValidCase, char32_t>> {};

TEST_P(ValidText, ConvertsToValue)
{
    const auto& [c, sep] = GetParam();
    const common::TFormatSettings settings = SettingsWith(sep);
    const std::string text = withSeparator(c.text, kSep, sep);
    double v = 0;
    ASSERT_NO_THROW(v = StrToFloat(text, settings)) << "'" << text << "'";
    EXPECT_EQ(v, c.value) << "'" << text << "'";
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << "'" << text << "'";
}

const ValidCase kValidCases[] = {
    {"0", 0.0},
    {"-0", -0.0},
    {"1", 1.0},
    {"+1", 1.0},
    {"-1", -1.0},
    {"   12#5   ", 12.5},
    {"#5", 0.5},
    {"-#5", -0.5},
    {"5#", 5.0},
    // A lone separator reads as 0.
    {"#", 0.0},
    {"-#", -0.0},
    {" +# ", 0.0},
    {"#e5", 0.0},
    {"1e3", 1000.0},
    {"1E3", 1000.0},
    {"1e+3", 1000.0},
    {"1e-3", 0.001},
    {"2#5E-1", 0.25},
    {"0#1", 0.1},
    {"00000000000000000000000000001", 1.0},
    {"123456789012345678901234567890", 1.2345678901234568e29},
    // Leading zeros keep the exponent below 500 while they are read.
    {"1e0000000000000000000000000002", 100.0},
    {"1e-0000000000000000000000000002", 0.01},
    // An exponent mark without digits adds nothing.
    {"1e", 1.0},
    {"2#E+", 2.0},
    {"-3e- ", -3.0},
    // The largest double and the rounding just below the overflow.
    {"1#7976931348623157e308", DBL_MAX},
    {"-1#7976931348623158e308", -DBL_MAX},
    // Too small for a double: the nearest double, maybe 0, silently.
    {"1e-320", 1e-320},
    {"2#4703282292062328e-324", 5e-324},
    {"2#4703282292062327e-324", 0.0},
    {"-1e-499", -0.0},
    {"1e-4999", 0.0},
    // Exponents from 500 on are read, the value still decides.
    {"0e4999", 0.0},
    {"0#0001e312", 1e308},
    // Converted in extended precision first: 2^53 + 1 + 1e-10 becomes the
    // extended 2^53 + 1, a tie that rounds to the even 2^53 when stored.
    {"9007199254740993#0000000001", 9007199254740992.0},
};

INSTANTIATE_TEST_SUITE_P(Table, ValidText,
                         testing::Combine(testing::ValuesIn(kValidCases), testing::ValuesIn(kSeparators)));

// Written with another separator, each of these texts that uses one is no number.
TEST(ValidTextOtherSeparator, IsInvalid)
{
    for (char32_t sep : kSeparators) {
        const common::TFormatSettings settings = SettingsWith(sep);
        for (const ValidCase& c : kValidCases) {
            if (std::string(c.text).find(kSep) == std::string::npos)
                continue;
            const std::string text = withSeparator(c.text, kSep, otherSeparator(sep));
            EXPECT_EQ(failureOf(text, settings), conversionError(text));
        }
    }
}

struct FailingCase {
    const char* text;
    bool overflow;  // "Gleitkommaüberlauf", else the conversion error
};

class FailingText : public testing::TestWithParam<std::tuple<FailingCase, char32_t>> {};

TEST_P(FailingText, RaisesExactMessage)
{
    const auto& [c, sep] = GetParam();
    const common::TFormatSettings settings = SettingsWith(sep);
    const std::string text = withSeparator(c.text, kSep, sep);
    EXPECT_EQ(failureOf(text, settings), c.overflow ? std::string(common::kOverflow) : conversionError(text));
}

const FailingCase kFailingCases[] = {
    // Not the syntax.
    {"", false},
    {" ", false},
    {"   ", false},
    {"-", false},
    {"+", false},
    {"e5", false},
    {"-E5", false},
    {"##", false},
    {"1#2#3", false},
    {"1 2", false},
    {"1 000", false},
    {"1'000", false},
    {"--1", false},
    {"+-1", false},
    {"1e--2", false},
    {"1e+-2", false},
    {"1e5#", false},
    {"1e5 5", false},
    {"\t1", false},
    {"1\t", false},
    {"1\n", false},
    // clang-format off
    {"\xc2\xa0" "1", false},
    // clang-format on
    {"1x", false},
    {"x1", false},
    {"0x10", false},
    {"inf", false},
    {"INF", false},
    {"nan", false},
    // Exponent digits stop at 500 or more; a digit left over is invalid.
    {"1e5000", false},
    {"1e50000", false},
    {"1e-5000", false},
    {"1e00005000", false},
    {"1e1000000", false},
    // Beyond the extended range (about 1.19e4932): also the conversion error,
    // with the whole text, blanks included.
    {"1e4999", false},
    {"-1e4999", false},
    {" 1e4999 ", false},
    {"1#2e4932", false},
    {"99999e4928", false},
    // Within the extended range, beyond the double range: overflow on store.
    {"1e309", true},
    {"-1e309", true},
    {"1e499", true},
    {"1e0499", true},
    {"1e500", true},
    {"1e4931", true},
    {"1#1e4932", true},
    {"-1#1e4932", true},
    {"1#7976931348623159e308", true},
    {"  -1#8E308  ", true},
};

INSTANTIATE_TEST_SUITE_P(Table, FailingText,
                         testing::Combine(testing::ValuesIn(kFailingCases), testing::ValuesIn(kSeparators)));

TEST(ThousandSeparator, NeverAccepted)
{
    {
        common::TFormatSettings settings = SettingsWith(U',');
        settings.ThousandSeparator = U'.';
        EXPECT_EQ(failureOf("1.000,5", settings), conversionError("1.000,5"));
        EXPECT_EQ(failureOf("1.000", settings), conversionError("1.000"));
    }
    {
        common::TFormatSettings settings = SettingsWith(U'.');
        settings.ThousandSeparator = U',';
        EXPECT_EQ(failureOf("1,000.5", settings), conversionError("1,000.5"));
    }
}

TEST(TextToExtended, KeepsTheExtendedValue)
{
    const common::TFormatSettings settings = SettingsWith(U',');
    long double v = 0;
    ASSERT_TRUE(common::TextToExtended("0,1", v, settings));
    EXPECT_EQ(v, 0.1L);
    ASSERT_TRUE(common::TextToExtended(" 1e4000 ", v, settings));
    EXPECT_EQ(v, 1e4000L);
    ASSERT_TRUE(common::TextToExtended("-1,18973149535723176502e4932", v, settings));
    EXPECT_EQ(v, -LDBL_MAX);
    // A failed conversion leaves the value alone.
    v = 42;
    EXPECT_FALSE(common::TextToExtended("1e4999", v, settings));
    EXPECT_FALSE(common::TextToExtended("1,2e4932", v, settings));
    EXPECT_FALSE(common::TextToExtended("0.5", v, settings));
    EXPECT_EQ(v, 42);
}

// Random texts built from the syntax must convert to the value that the
// generator's own plain form gives.
TEST(Randomized, ValidTextsAgreeWithPlainDecoding)
{
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto digits = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += static_cast<char>('0' + pick(0, 9));
        return s;
    };
    for (char32_t sep : kSeparators) {
        const common::TFormatSettings settings = SettingsWith(sep);
        for (int round = 0; round < 20000; ++round) {
            const std::string sign = std::string("  +-").substr(static_cast<std::size_t>(pick(0, 3)), 1);
            const std::string intDigits = digits(pick(0, 3) == 0 ? 0 : pick(1, 25));
            const bool hasSep = intDigits.empty() || pick(0, 1) == 1;
            const std::string fracDigits = hasSep ? digits(pick(0, 25)) : "";
            std::string text = std::string(static_cast<std::size_t>(pick(0, 2)), ' ');
            if (sign != " ")
                text += sign;
            text += intDigits + (hasSep ? common::Utf8(sep) + fracDigits : "");
            std::string plain = (sign == "-" ? "-" : "") + (intDigits.empty() ? "0" : intDigits) + "." + fracDigits;
            if (pick(0, 2) != 0) {
                // Mostly modest exponents, some up to 4999; any leading zeros.
                const int exponent = pick(0, 9) == 0 ? pick(0, 4999) : pick(0, 40);
                const std::string expSign = std::string("+- ").substr(static_cast<std::size_t>(pick(0, 2)), 1);
                text += (pick(0, 1) ? "e" : "E") + (expSign == " " ? "" : expSign) +
                        std::string(static_cast<std::size_t>(pick(0, 3)), '0') + std::to_string(exponent);
                plain += "e" + (expSign == "-" ? std::string("-") : std::string()) + std::to_string(exponent);
            }
            text += std::string(static_cast<std::size_t>(pick(0, 2)), ' ');

            const long double expected = velmorix_test::libraryStrtold(plain, nullptr);
            std::string expectedFailure;
            double expectedValue = 0;
            if (std::isinf(expected))
                expectedFailure = conversionError(text);
            else if (std::isinf(static_cast<double>(expected)))
                expectedFailure = common::kOverflow;
            else
                expectedValue = static_cast<double>(expected);

            try {
                const double v = StrToFloat(text, settings);
                ASSERT_EQ(expectedFailure, "") << "'" << text << "'";
                ASSERT_EQ(v, expectedValue) << "'" << text << "'";
                ASSERT_EQ(std::signbit(v), std::signbit(expectedValue)) << "'" << text << "'";
            } catch (const common::Failure& f) {
                ASSERT_EQ(f.what(), expectedFailure) << "'" << text << "'";
            }
        }
    }
}

// Random garbage from the characters that matter never crashes, fails only
// with one of the two messages, and is accepted exactly when the separate
// decoding accepts it, with the same value.
TEST(Randomized, GarbageAgreesWithReferenceDecoding)
{
    std::mt19937 rng(7);
    // clang-format off
    const std::string alphabet[] = {" ", "+", "-", "0", "1", "5", "9", ".", ",", "e", "E",
                                    "\t", "x", "\xd9\xab", "\xd9", "\xab", std::string(1, '\0')};
    // clang-format on
    const std::size_t alphabetSize = sizeof alphabet / sizeof alphabet[0];
    std::uniform_int_distribution<std::size_t> letter(0, alphabetSize - 1);
    std::uniform_int_distribution<int> length(0, 12);
    int accepted = 0;
    for (char32_t sep : kSeparators) {
        const common::TFormatSettings settings = SettingsWith(sep);
        for (int round = 0; round < 30000; ++round) {
            std::string text;
            for (int n = length(rng); n > 0; --n)
                text += alphabet[letter(rng)];
            const std::optional<long double> reference = referenceDecode(text, sep);
            long double v = 0;
            const bool ok = common::TextToExtended(text, v, settings);
            ASSERT_EQ(ok, reference.has_value()) << "'" << text << "'";
            if (ok) {
                ++accepted;
                ASSERT_EQ(v, *reference) << "'" << text << "'";
            }
            try {
                (void)StrToFloat(text, settings);
            } catch (const common::Failure& f) {
                // what() ends at a NUL that the text may hold.
                const std::string message = f.what();
                ASSERT_TRUE(message == conversionError(text).c_str() || message == common::kOverflow) << message;
            }
        }
    }
    // The alphabet makes numbers often enough for the comparison to mean something.
    EXPECT_GT(accepted, 1000);
}

}  // namespace
