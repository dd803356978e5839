// A "quellvanz.dll" that leaves a marker file the moment it is loaded, so a
// test can tell whether the program loaded it at all.

#include <cstdio>
#include <cstdlib>

#include "device/quellvanz.h"

__attribute__((constructor)) static void LeaveMarker()
{
    if (const char* marker = std::getenv("VELMORIX_MARKER")) {
        if (std::FILE* f = std::fopen(marker, "w"))
            std::fclose(f);
    }
}

extern "C" {
QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*) {}
QV_EXPORT void QV_CALL sensorwert(double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*, double*, double*,
                                  double*, double*, double*, double*, double*)
{
}
QV_EXPORT void QV_CALL USBClose(void) {}
QV_EXPORT void QV_CALL Ref_punkt_anfahren(double) {}
}
