// The four entry points of the simulated device library "quellvanz.dll".
//
// This file is the whole contract with the program: it includes the program's
// own header, device/quellvanz.h, so the compiler checks every signature, and
// it is the only file whose functions leave the library (the build hides all
// other symbols). Each entry point takes the time once, locks the one
// simulator and hands over to it. Nothing may escape as a C++ exception: the
// caller is C code on its user-interface thread.
#include <chrono>
#include <cstring>
#include <mutex>

#include "device/quellvanz.h"
#include "sim/simulator.h"

namespace {

// All state of the library, in one place.
struct Library {
    std::mutex mutex;
    sim::Simulator simulator;
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();

    // Seconds since the library was loaded, from a clock that never jumps.
    double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count(); }
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

}  // namespace

extern "C" {

QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*)
{
    try {
        Library& library = TheLibrary();
        std::lock_guard lock(library.mutex);
        library.simulator.Install(library.Now());
    } catch (...) {
        sim::Warn("install failed");
    }
}

QV_EXPORT void QV_CALL sensorwert(double* P1, double* P2, double* P3, double* P4, double* P5, double* P6, double* P7,
                                  double* P8, double* P9, double* P10, double* P11, double* P12, double* R1, double* R2,
                                  double* R3, double* R4, double* R5, double* R6, double* R7, double* R8, double* R9,
                                  double* R10, double* R11, double* R12, double* F1, double* F2, double* F3, double* F4,
                                  double* F5, double* F6, double* F7, double* F8, double* F9, double* F10, double* F11,
                                  double* F12, double* Verbunden, double* USB_Version, double* PID, double* Reserve)
{
    sim::Readout out;  // all 0: what a failed read reports
    try {
        Library& library = TheLibrary();
        std::lock_guard lock(library.mutex);
        out = library.simulator.Read(library.Now());
    } catch (...) {
        out = sim::Readout{};
    }
    if (out.recorded) {
        // A replay's values as recorded, bit for bit (a copy through the
        // x87 of a 32-bit build would quiet a signalling NaN).
        double* const all[] = {P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, R1, R2,
                               R3, R4, R5, R6, R7, R8, R9, R10, R11, R12, F1, F2, F3, F4,
                               F5, F6, F7, F8, F9, F10, F11, F12, Verbunden, USB_Version, PID, Reserve};
        for (std::size_t i = 0; i < out.bits.size(); ++i)
            std::memcpy(all[i], &out.bits[i], sizeof(double));
        return;
    }
    double* const readings[] = {P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12};
    double* const references[] = {R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12};
    double* const errors[] = {F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12};
    for (std::size_t s = 0; s < sim::kSlots; ++s) {
        *readings[s] = out.reading[s];
        *references[s] = out.reference[s];
        *errors[s] = out.error[s];
    }
    *Verbunden = out.state;
    *USB_Version = out.usbVersion;
    *PID = out.productId;
    *Reserve = out.reserve;
}

QV_EXPORT void QV_CALL USBClose(void)
{
    try {
        Library& library = TheLibrary();
        std::lock_guard lock(library.mutex);
        library.simulator.Close(library.Now());
    } catch (...) {
    }
}

QV_EXPORT void QV_CALL Ref_punkt_anfahren(double Kanal)
{
    try {
        Library& library = TheLibrary();
        std::lock_guard lock(library.mutex);
        library.simulator.StartReference(library.Now(), Kanal);
    } catch (...) {
    }
}

}  // extern "C"
