// The four entry points of the recorder "quellvanz.dll": each hands its call
// to the one Recorder (record/recorder.h), which passes it on to the real
// library and records it. Like the simulator, this file is the only one
// whose functions leave the library, and it includes the program's own
// device/quellvanz.h so that the compiler checks every signature.
#include "device/quellvanz.h"
#include "device/sensorwert_adapter.h"
#include "record/recorder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

record::Recorder& TheRecorder()
{
    static record::Recorder recorder(reinterpret_cast<const void*>(&sensorwert));
    return recorder;
}

void Sensorwert(device::SensorwertRefs refs) { TheRecorder().sensorwert(refs); }

}  // namespace

extern "C" {

QV_EXPORT void QV_CALL install(double Reserve1, double Reserve2, double* Reserve3, double* Reserve4, double* Reserve5,
                               double* Reserve6, double* Reserve7)
{
    TheRecorder().install(Reserve1, Reserve2, Reserve3, Reserve4, Reserve5, Reserve6, Reserve7);
}

QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Sensorwert)

    QV_EXPORT void QV_CALL USBClose(void)
{
    TheRecorder().USBClose();
}

QV_EXPORT void QV_CALL Ref_punkt_anfahren(double Kanal) { TheRecorder().Ref_punkt_anfahren(Kanal); }

#ifdef _WIN32
// At the process's end (reserved != null) Windows has ended the writer's
// thread already: the recorder lets its file be, rather than wait on it
// under the loader's lock.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr)
        TheRecorder().Abandon();
    return TRUE;
}
#endif

}  // extern "C"
