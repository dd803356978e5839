// A device library for the tests: it writes scripted values in every read and
// records every call, so a test can drive whole ticks and check what the
// program asked of the device. Built as "quellvanz.dll" beside the tests that
// load it; with RECORDER_WITHOUT_INSTALL it lacks the entry point "install".

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device/quellvanz.h"
#define RECORDER_LIBRARY_SIDE
#include "tests/libs/recorder.h"

namespace {

struct Recorder {
    double values[kRecorderValues] = {};  // what the next reads write
    int delayMs = 0;                      // how long a read takes
    int installs = 0, reads = 0, closes = 0;
    int readsAfterClose = 0;
    double installArgs[2] = {-1.0, -1.0};
    std::vector<double> refChannels;
};

Recorder& recorder()
{
    static Recorder r;
    return r;
}

}  // namespace

extern "C" {

#ifndef RECORDER_WITHOUT_INSTALL
QV_EXPORT void QV_CALL install(double Reserve1, double Reserve2, double*, double*, double*, double*,
                               double*)
{
    Recorder& r = recorder();
    ++r.installs;
    r.installArgs[0] = Reserve1;
    r.installArgs[1] = Reserve2;
}
#endif

QV_EXPORT void QV_CALL sensorwert(
    double* P1, double* P2, double* P3, double* P4, double* P5, double* P6, double* P7,
    double* P8, double* P9, double* P10, double* P11, double* P12,
    double* R1, double* R2, double* R3, double* R4, double* R5, double* R6, double* R7,
    double* R8, double* R9, double* R10, double* R11, double* R12,
    double* F1, double* F2, double* F3, double* F4, double* F5, double* F6, double* F7,
    double* F8, double* F9, double* F10, double* F11, double* F12,
    double* Verbunden, double* USB_Version, double* PID, double* Reserve)
{
    Recorder& r = recorder();
    ++r.reads;
    if (r.closes > 0)
        ++r.readsAfterClose;
    if (r.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    double* out[kRecorderValues] = {
        P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12,
        R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12,
        F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
        Verbunden, USB_Version, PID, Reserve};
    for (int i = 0; i < kRecorderValues; ++i)
        *out[i] = r.values[i];
}

QV_EXPORT void QV_CALL USBClose(void)
{
    ++recorder().closes;
}

QV_EXPORT void QV_CALL Ref_punkt_anfahren(double Kanal)
{
    recorder().refChannels.push_back(Kanal);
}

QV_EXPORT void recorder_reset(void)
{
    recorder() = Recorder{};
}

QV_EXPORT void recorder_set_values(const double* values)
{
    std::memcpy(recorder().values, values, sizeof recorder().values);
}

QV_EXPORT void recorder_set_delay_ms(int ms)
{
    recorder().delayMs = ms;
}

QV_EXPORT int recorder_count(const char* entryPoint)
{
    const Recorder& r = recorder();
    const std::string name = entryPoint;
    if (name == "install") return r.installs;
    if (name == "sensorwert") return r.reads;
    if (name == "USBClose") return r.closes;
    if (name == "Ref_punkt_anfahren") return static_cast<int>(r.refChannels.size());
    if (name == "sensorwert after USBClose") return r.readsAfterClose;
    return -1;
}

QV_EXPORT double recorder_install_arg(int i)
{
    return recorder().installArgs[i];
}

QV_EXPORT double recorder_ref_channel(int i)
{
    return recorder().refChannels.at(static_cast<std::size_t>(i));
}

}  // extern "C"
