// Floating-point rules: extended intermediates, store to double, and the three
// failures.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "common/failure.h"
#include "common/fp.h"

namespace {

namespace fp = common::fp;
using fp::Extended;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The failure message of a call, or "" when it returns normally.
std::string failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const common::Failure& f) {
        return f.what();
    }
    return "";
}

// An x87 signalling NaN: integer bit set, quiet bit clear, payload non-zero.
Extended signallingExtended()
{
    const std::uint64_t mantissa = (std::uint64_t{1} << 63) | 1;
    const std::uint16_t exponent = 0x7FFF;
    Extended x = 0;
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &mantissa, 8);
    std::memcpy(raw + 8, &exponent, 2);
    std::memcpy(&x, raw, sizeof raw);
    return x;
}

double signallingDouble()
{
    const std::uint64_t bits = 0x7FF0000000000001;
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(Store, RoundsToDoubleAtTheOverflowEdge)
{
    // DBL_MAX is 0x1.fffffffffffffp1023 (53 one bits). Halfway between it and
    // 2^1024 (a 54th one bit) a tie goes to the even 2^1024: overflow. Just
    // below, the 64-bit mantissa holds 53 ones, a zero and ten ones.
    const Extended edge = 0x1.fffffffffffff8p1023L;
    const Extended justBelow = 0x1.fffffffffffff7fep1023L;
    ASSERT_EQ(static_cast<Extended>(DBL_MAX) + 0x1p970L, edge);
    ASSERT_EQ(std::nextafter(justBelow, edge), edge);
    EXPECT_EQ(fp::store(DBL_MAX), DBL_MAX);
    EXPECT_EQ(fp::store(justBelow), DBL_MAX);
    EXPECT_EQ(fp::store(-justBelow), -DBL_MAX);
    EXPECT_EQ(failureOf([&] { fp::store(edge); }), common::kOverflow);
    EXPECT_EQ(failureOf([&] { fp::store(-edge); }), common::kOverflow);
    EXPECT_EQ(failureOf([] { fp::store(1e309L); }), common::kOverflow);
    EXPECT_EQ(failureOf([] { fp::store(LDBL_MAX); }), common::kOverflow);
}

TEST(Store, TinyInfiniteAndNaNPassSilently)
{
    EXPECT_EQ(fp::store(1e-400L), 0.0);
    EXPECT_TRUE(std::signbit(fp::store(-1e-400L)));
    EXPECT_EQ(fp::store(4e-324L), 5e-324);
    EXPECT_EQ(fp::store(kInf), kInf);
    EXPECT_EQ(fp::store(-kInf), -kInf);
    EXPECT_TRUE(std::isnan(fp::store(kNaN)));
}

TEST(Arithmetic, IntermediatesKeepA64BitMantissa)
{
    // 1e16 + 1 needs 54 bits: lost in a double, kept in the intermediate.
    EXPECT_EQ(fp::store(fp::sub(fp::add(1e16, 1), 1e16)), 1.0);
    // 2^53 + 1 is exact in the intermediate and a tie when stored: to even.
    EXPECT_EQ(fp::store(fp::add(9007199254740992.0, 1)), 9007199254740992.0);
    // DBL_MAX * 2 / 4 stays within the extended range.
    EXPECT_EQ(fp::store(fp::div(fp::mul(DBL_MAX, 2), 4)), DBL_MAX / 2);
}

TEST(Arithmetic, InvalidOperations)
{
    EXPECT_EQ(failureOf([] { fp::add(kInf, -kInf); }), common::kInvalidOp);
    EXPECT_EQ(failureOf([] { fp::sub(kInf, kInf); }), common::kInvalidOp);
    EXPECT_EQ(failureOf([] { fp::mul(0.0, kInf); }), common::kInvalidOp);
    EXPECT_EQ(failureOf([] { fp::mul(-kInf, 0.0); }), common::kInvalidOp);
    EXPECT_EQ(failureOf([] { fp::div(0.0, 0.0); }), common::kInvalidOp);
    EXPECT_EQ(failureOf([] { fp::div(kInf, -kInf); }), common::kInvalidOp);
    const Extended snan = signallingExtended();
    EXPECT_EQ(failureOf([&] { fp::add(snan, 1); }), common::kInvalidOp);
    EXPECT_EQ(failureOf([&] { fp::mul(2, snan); }), common::kInvalidOp);
    EXPECT_EQ(failureOf([] { fp::load(signallingDouble()); }), common::kInvalidOp);
}

TEST(Arithmetic, DivisionByZero)
{
    EXPECT_EQ(failureOf([] { fp::div(1.0, 0.0); }), common::kZeroDivide);
    EXPECT_EQ(failureOf([] { fp::div(-1e-300, -0.0); }), common::kZeroDivide);
    // An infinite dividend is no division by zero.
    EXPECT_EQ(fp::div(kInf, 0.0), kInf);
    EXPECT_EQ(fp::div(-kInf, 0.0), -kInf);
}

TEST(Arithmetic, OverflowOfTheExtendedRange)
{
    EXPECT_EQ(failureOf([] { fp::mul(LDBL_MAX, 2); }), common::kOverflow);
    EXPECT_EQ(failureOf([] { fp::add(LDBL_MAX, LDBL_MAX); }), common::kOverflow);
    EXPECT_EQ(failureOf([] { fp::div(LDBL_MAX, 0.5); }), common::kOverflow);
    // Infinite operands give infinite results without failure; underflow is silent.
    EXPECT_EQ(fp::add(kInf, 1), kInf);
    EXPECT_EQ(fp::mul(-kInf, 2), -kInf);
    EXPECT_EQ(fp::mul(LDBL_MIN, LDBL_MIN), 0);
}

TEST(Arithmetic, QuietNaNPassesThrough)
{
    EXPECT_TRUE(std::isnan(fp::add(kNaN, 1)));
    EXPECT_TRUE(std::isnan(fp::sub(kInf, kNaN)));
    EXPECT_TRUE(std::isnan(fp::mul(kNaN, 0.0)));
    EXPECT_TRUE(std::isnan(fp::div(kNaN, 0.0)));
    EXPECT_TRUE(std::isnan(fp::div(1.0, -kNaN)));
    EXPECT_TRUE(std::isnan(fp::load(kNaN)));
    EXPECT_EQ(fp::load(-0.1), static_cast<Extended>(-0.1));
}

TEST(Comparison, NaNOperandIsInvalid)
{
    for (double nan : {kNaN, -kNaN, signallingDouble()}) {
        EXPECT_EQ(failureOf([&] { fp::eq(nan, 0); }), common::kInvalidOp);
        EXPECT_EQ(failureOf([&] { fp::eq(2, nan); }), common::kInvalidOp);
        EXPECT_EQ(failureOf([&] { fp::lt(nan, 0); }), common::kInvalidOp);
        EXPECT_EQ(failureOf([&] { fp::gt(0, nan); }), common::kInvalidOp);
        EXPECT_EQ(failureOf([&] { fp::eq(nan, nan); }), common::kInvalidOp);
    }
}

TEST(Comparison, OrdersNumbers)
{
    EXPECT_TRUE(fp::eq(2, 2.0));
    EXPECT_FALSE(fp::eq(2, 2.0000000000000004));
    EXPECT_TRUE(fp::eq(0.0, -0.0));
    EXPECT_FALSE(fp::lt(-0.0, 0.0));
    EXPECT_FALSE(fp::gt(0.0, -0.0));
    EXPECT_TRUE(fp::lt(-kInf, -DBL_MAX));
    EXPECT_TRUE(fp::gt(5e-324, 0));
    EXPECT_FALSE(fp::gt(1, 1));
    EXPECT_FALSE(fp::lt(1, 1));
}

// The words this process started with, taken before main.
const fp::ControlWords kAtStart = fp::GetControlWords();

// A process may start with the x87 at 53 bits (the Windows default for
// programs of other compilers; a library may set it too): the start-up call
// gives the rules their 64-bit intermediates back.
TEST(ControlWords, StartUpPutsTheRulesPrecisionInForce)
{
    std::printf("control words at process start: x87 %#06x, MXCSR %#06x\n", kAtStart.x87, kAtStart.mxcsr);
    fp::SetControlWords(fp::ControlWords{0x027F, 0x1F80});
    // 1e16 + 1 needs 54 bits: at 53 the intermediate loses the 1.
    const Extended lost = fp::sub(fp::add(1e16, 1), 1e16);
    fp::UseProgramControlWords();
    EXPECT_EQ(lost, 0) << "the x87 did not take 53-bit precision";
    EXPECT_EQ(fp::store(fp::sub(fp::add(1e16, 1), 1e16)), 1.0);
    const fp::ControlWords now = fp::GetControlWords();
    EXPECT_EQ(now.x87, fp::kProgramControlWords.x87);
    EXPECT_EQ(now.mxcsr & ~0x3Fu, fp::kProgramControlWords.mxcsr);  // flags aside
}

// Rounding toward zero in both units, exceptions unmasked, flush-to-zero:
// all gone after the start-up call. 1/10 rounds up to the nearest double,
// so toward zero it would come out one step smaller.
TEST(ControlWords, StartUpUndoesForeignRoundingAndMasks)
{
    fp::SetControlWords(fp::ControlWords{0x0E7A, 0xFD40});
    fp::UseProgramControlWords();
    EXPECT_EQ(fp::store(fp::div(1, 10)), 0.1);
    volatile double one = 1, ten = 10;
    EXPECT_EQ(one / ten, 0.1);
    EXPECT_EQ(failureOf([] { fp::eq(kNaN, 1); }), common::kInvalidOp);
    const fp::ControlWords now = fp::GetControlWords();
    EXPECT_EQ(now.x87, fp::kProgramControlWords.x87);
    EXPECT_EQ(now.mxcsr & ~0x3Fu, fp::kProgramControlWords.mxcsr);
}

}  // namespace
