// A device library whose reads report a connection state that is not a
// number, which fails the tick's first comparison; USBClose appends a line to
// the file named by READ_TEST_CLOSED, so a test sees that it was called.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "device/quellvanz.h"

extern "C" {

QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*) {}

QV_EXPORT void QV_CALL sensorwert(
    double* P1, double* P2, double* P3, double* P4, double* P5, double* P6, double* P7, double* P8, double* P9,
    double* P10, double* P11, double* P12, double* R1, double* R2, double* R3, double* R4, double* R5, double* R6,
    double* R7, double* R8, double* R9, double* R10, double* R11, double* R12, double* F1, double* F2, double* F3,
    double* F4, double* F5, double* F6, double* F7, double* F8, double* F9, double* F10, double* F11, double* F12,
    double* Verbunden, double* USB_Version, double* PID, double* Reserve)
{
    double* const all[] = {P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, R1, R2,
                           R3, R4, R5, R6, R7, R8, R9, R10, R11, R12, F1, F2, F3, F4,
                           F5, F6, F7, F8, F9, F10, F11, F12, USB_Version, PID, Reserve};
    for (double* value : all)
        *value = 0.0;
    *Verbunden = std::nan("");
}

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
