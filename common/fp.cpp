#include "common/fp.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

#include "common/failure.h"

namespace common::fp {

namespace {

// The smallest magnitude that no longer rounds to a finite double: halfway
// between the largest double, (2^53 - 1) * 2^971, and 2^1024. A tie rounds to
// the even neighbour, which is 2^1024, so the edge itself overflows.
const Extended kDoubleOverflowEdge = std::ldexp(static_cast<Extended>((std::uint64_t{1} << 54) - 1), 970);

struct Bits {
    std::uint64_t mantissa;
    std::uint16_t signExponent;
};

// The layout read below: the x87 80-bit type, whose mantissa of 64 bits
// (integer bit included) fills the first 8 bytes. A 128-bit long double of
// another layout (binary128 has a 113-bit mantissa) must not pass.
static_assert(std::numeric_limits<Extended>::digits == 64 && sizeof(Extended) >= 10,
              "Extended must be the x87 80-bit type");

Bits bitsOf(Extended x)
{
    unsigned char raw[sizeof(Extended)];
    std::memcpy(raw, &x, sizeof raw);
    Bits b{};
    std::memcpy(&b.mantissa, raw, 8);
    std::memcpy(&b.signExponent, raw + 8, 2);
    return b;
}

// A NaN whose quiet bit (bit 62 of the mantissa) is clear, or one of the
// unsupported x87 encodings with the explicit integer bit clear: both make
// the FPU raise its invalid-operation exception when used as an operand.
bool isSignalling(Extended x)
{
    const Bits b = bitsOf(x);
    if ((b.signExponent & 0x7FFF) != 0x7FFF)
        return false;
    const bool integerBit = (b.mantissa >> 63) != 0;
    if (!integerBit)
        return true;
    const bool quietBit = ((b.mantissa >> 62) & 1) != 0;
    const std::uint64_t payload = b.mantissa & ((std::uint64_t{1} << 62) - 1);
    return !quietBit && payload != 0;
}

[[noreturn]] void raise(const char* message) { throw Failure(message); }

// The checks shared by the four operations: a signalling operand is invalid,
// a quiet NaN operand passes through, a NaN made from numbers is invalid and
// an infinity made from finite numbers is an overflow of the extended range.
Extended finish(Extended a, Extended b, Extended r)
{
    if (std::isnan(a) || std::isnan(b))
        return r;
    if (std::isnan(r))
        raise(kInvalidOp);
    if (std::isinf(r) && std::isfinite(a) && std::isfinite(b))
        raise(kOverflow);
    return r;
}

void checkOperands(Extended a, Extended b)
{
    if (isSignalling(a) || isSignalling(b))
        raise(kInvalidOp);
}

}  // namespace

double store(Extended x)
{
    if (std::isfinite(x) && std::fabs(x) >= kDoubleOverflowEdge)
        raise(kOverflow);
    return static_cast<double>(x);
}

Extended load(double x)
{
    if (std::isnan(x)) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        if (((bits >> 51) & 1) == 0)
            raise(kInvalidOp);
    }
    return x;
}

Extended add(Extended a, Extended b)
{
    checkOperands(a, b);
    return finish(a, b, a + b);
}

Extended sub(Extended a, Extended b)
{
    checkOperands(a, b);
    return finish(a, b, a - b);
}

Extended mul(Extended a, Extended b)
{
    checkOperands(a, b);
    return finish(a, b, a * b);
}

Extended div(Extended a, Extended b)
{
    checkOperands(a, b);
    if (!std::isnan(a) && !std::isnan(b) && b == 0 && std::isfinite(a) && a != 0)
        raise(kZeroDivide);
    return finish(a, b, a / b);
}

bool eq(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        raise(kInvalidOp);
    return a == b;
}

bool lt(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        raise(kInvalidOp);
    return a < b;
}

bool gt(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        raise(kInvalidOp);
    return a > b;
}

ControlWords GetControlWords()
{
    ControlWords words;
    __asm__ volatile("fnstcw %0" : "=m"(words.x87) : : "memory");
    words.mxcsr = _mm_getcsr();
    return words;
}

void SetControlWords(const ControlWords& words)
{
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(words.x87) : "memory");
    _mm_setcsr(words.mxcsr);
}

void UseProgramControlWords() { SetControlWords(kProgramControlWords); }

}  // namespace common::fp
