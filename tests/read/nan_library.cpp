// A device library whose reads report a connection state that is not a
// number, which fails the tick's first comparison; USBClose appends a line to
// the file named by READ_TEST_CLOSED, so a test sees that it was called.
// With READ_TEST_FAULT=access its reads write through a bad pointer instead
// (Windows: an access violation inside the library, a structured exception).

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/quellvanz.h"
#include "device/sensorwert_adapter.h"

namespace {

void Sensorwert(device::SensorwertRefs out)
{
    if (const char* fault = std::getenv("READ_TEST_FAULT"); fault != nullptr && std::string_view(fault) == "access") {
        // Through a variable, so that the compiler cannot see the address.
        volatile std::uintptr_t address = 0x10;
        *reinterpret_cast<volatile double*>(address) = 0.0;
    }
    for (double* value : out)
        *value = 0.0;
    *out[device::sensorwert_at::kVerbunden] = std::nan("");
}

}  // namespace

extern "C" {

QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*) {}

QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Sensorwert)

    QV_EXPORT void QV_CALL USBClose(void)
{
    if (const char* path = std::getenv("READ_TEST_CLOSED")) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fputs("USBClose\n", f);
            std::fclose(f);
        }
    }
}

QV_EXPORT void QV_CALL Ref_punkt_anfahren(double) {}

}  // extern "C"
