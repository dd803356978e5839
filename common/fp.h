// Floating-point rules.
//
// Values are stored as doubles. Within one expression the intermediate keeps
// a 64-bit mantissa (long double, the x87 extended type on x86-64) and is
// rounded to double when stored. An invalid operation (every comparison with
// a NaN among them), an overflow (storing a value beyond the double range) and
// a division by zero are failures; underflow and inexact results are not.
//
// A reader of the logic sees store(mul(a, b)) or eq(code, 2), never flag
// juggling: these few functions are the only place that knows the rules.
#pragma once

#include <cstdint>

namespace common::fp {

using Extended = long double;

// Rounds an intermediate to double. A finite value beyond the double range
// raises "Gleitkommaüberlauf"; a value too small becomes the nearest double
// (possibly 0) without failure; NaN and infinities are stored as they are.
double store(Extended x);

// Loads a stored double into an intermediate. A signalling NaN raises
// "Ungültige Gleitkommaoperation", as loading it into the FPU does; every
// other value, a quiet NaN among them, is taken as it is. (A plain conversion
// to Extended quiets a signalling NaN silently, so the operations below can
// only see signalling NaNs that are already extended.)
Extended load(double x);

// Arithmetic in extended precision. An invalid operation (inf - inf, 0 * inf,
// any operand a signalling NaN) raises "Ungültige Gleitkommaoperation"; a
// quiet NaN operand passes through as NaN. div raises
// "Gleitkommadivision durch Null" for a finite non-zero dividend and a zero
// divisor. Finite operands whose result lies beyond the extended range raise
// "Gleitkommaüberlauf"; underflow is silent.
Extended add(Extended a, Extended b);
Extended sub(Extended a, Extended b);
Extended mul(Extended a, Extended b);
Extended div(Extended a, Extended b);

// Comparisons. Any NaN operand raises "Ungültige Gleitkommaoperation".
bool eq(double a, double b);
bool lt(double a, double b);
bool gt(double a, double b);

// The control words of the floating-point units. The rules above hold only
// with the x87 at a 64-bit mantissa and round to nearest, and with every
// exception masked in both units (a comparison with a NaN must give a
// result for eq to check, not a trap). A process may start otherwise: on
// Windows the x87 precision may default to 53 bits, and a loaded library
// may unmask exceptions or change rounding and precision.
struct ControlWords {
    std::uint16_t x87 = 0;    // x87 FPU control word
    std::uint32_t mxcsr = 0;  // SSE control and status register
};

// x87: all exceptions masked, 64-bit mantissa, round to nearest. SSE: all
// exceptions masked, round to nearest, no flush to zero, flags clear.
inline constexpr ControlWords kProgramControlWords{0x037F, 0x1F80};

ControlWords GetControlWords();
// Loads both words. Pending x87 exceptions are cleared first, so that
// masking again never raises one that a library left behind.
void SetControlWords(const ControlWords& words);

// At start-up, before any number is computed: puts kProgramControlWords in
// force.
void UseProgramControlWords();

}  // namespace common::fp
