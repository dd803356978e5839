// A "quellvanz.dll" that changes the floating-point control words as a
// careless library does: at load, and again in every call. The x87 gets
// other exception masks, precision and rounding; SSE other masks, rounding,
// flush-to-zero and denormals-are-zero. It computes nothing itself.

#include <cstdint>

#include <xmmintrin.h>

#include "device/quellvanz.h"
#include "tests/device/fp_changing_library.h"

namespace {

void Change(std::uint16_t x87, std::uint32_t mxcsr)
{
    __asm__ volatile("fldcw %0" : : "m"(x87) : "memory");
    _mm_setcsr(mxcsr);
}

__attribute__((constructor)) void ChangeAtLoad()
{
    Change(kFpLibraryX87AtLoad, kFpLibraryMxcsrAtLoad);
}

void ChangeInCall()
{
    Change(kFpLibraryX87InCall, kFpLibraryMxcsrInCall);
}

}  // namespace

extern "C" {
QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*)
{
    ChangeInCall();
}
QV_EXPORT void QV_CALL sensorwert(double* P1, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double* Verbunden, double*, double*, double*)
{
    ChangeInCall();
    *P1 = 1500.0;
    *Verbunden = 1.0;
}
QV_EXPORT void QV_CALL USBClose(void)
{
    ChangeInCall();
}
QV_EXPORT void QV_CALL Ref_punkt_anfahren(double)
{
    ChangeInCall();
}
}
