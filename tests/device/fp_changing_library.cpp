// A "quellvanz.dll" that changes the floating-point control words as a
// careless library does: at load, and again in every call. The x87 gets
// other exception masks, precision and rounding; SSE other masks, rounding,
// flush-to-zero and denormals-are-zero. It computes nothing itself.

#include <cstdint>

#include <xmmintrin.h>

#include "device/quellvanz.h"
#include "device/sensorwert_adapter.h"
#include "tests/device/fp_changing_library.h"

namespace {

void Change(std::uint16_t x87, std::uint32_t mxcsr)
{
    __asm__ volatile("fldcw %0" : : "m"(x87) : "memory");
    _mm_setcsr(mxcsr);
}

__attribute__((constructor)) void ChangeAtLoad() { Change(kFpLibraryX87AtLoad, kFpLibraryMxcsrAtLoad); }

void ChangeInCall() { Change(kFpLibraryX87InCall, kFpLibraryMxcsrInCall); }

void Sensorwert(device::SensorwertRefs out)
{
    ChangeInCall();
    *out[device::sensorwert_at::kReading] = 1500.0;
    *out[device::sensorwert_at::kVerbunden] = 1.0;
}

}  // namespace

extern "C" {
QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*) { ChangeInCall(); }
QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Sensorwert) QV_EXPORT void QV_CALL USBClose(void) { ChangeInCall(); }
QV_EXPORT void QV_CALL Ref_punkt_anfahren(double) { ChangeInCall(); }
}
