// A "quellvanz.dll" that leaves a marker file the moment it is loaded, so a
// test can tell whether the program loaded it at all. On Windows the file
// holds the process's error mode during the load.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "device/quellvanz.h"
#include "device/sensorwert_adapter.h"

__attribute__((constructor)) static void LeaveMarker()
{
    if (const char* marker = std::getenv("VELMORIX_MARKER")) {
        if (std::FILE* f = std::fopen(marker, "w")) {
#ifdef _WIN32
            std::fprintf(f, "%u", GetErrorMode());
#endif
            std::fclose(f);
        }
    }
}

// It reads nothing: the tests only ask whether it was loaded.
static void Sensorwert(device::SensorwertRefs) {}

extern "C" {
QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*) {}
QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Sensorwert) QV_EXPORT void QV_CALL USBClose(void) {}
QV_EXPORT void QV_CALL Ref_punkt_anfahren(double) {}
}
