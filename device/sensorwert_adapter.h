// sensorwert with its 40 references as one array: the one place a device
// library of our own (the tests' doubles, the benchmarks' device) spells out
// the 40 parameters of the entry point. The library writes a function over
// the array, and VELMORIX_SENSORWERT_FROM or device::SensorwertFrom turns it
// into an entry point with the exact signature of qv_sensorwert_fn (stdcall
// on 32-bit Windows), which the program's loader casts to.
//
// It lives beside the ABI header, not among the tests, because the
// benchmarks use it as well and must not depend on tests/. The program and
// the simulator do not use it: the program calls the entry point with its
// own 40 references, and the simulator, like any maker's library, is built
// against quellvanz.h alone.
#pragma once

#include <cstddef>
#include <span>

#include "device/quellvanz.h"

namespace device {

// Where each value sits among the 40, in the order of sensorwert's
// parameters: slot s (0..11) of each group at its group's index + s.
namespace sensorwert_at {
inline constexpr std::size_t kReading = 0;
inline constexpr std::size_t kStatus = QV_SLOTS;
inline constexpr std::size_t kCode = 2 * QV_SLOTS;
inline constexpr std::size_t kVerbunden = 3 * QV_SLOTS;
inline constexpr std::size_t kUSB_Version = kVerbunden + 1;
inline constexpr std::size_t kPID = kVerbunden + 2;
inline constexpr std::size_t kReserve = kVerbunden + 3;
}  // namespace sensorwert_at

inline constexpr std::size_t kSensorwertValues = sensorwert_at::kReserve + 1;

// The 40 references of one call, P1 first, Reserve last.
using SensorwertRefs = std::span<double* const, kSensorwertValues>;

}  // namespace device

// Defines `name` with the parameters of sensorwert; it hands their 40
// references, in order, to `fill` (a function taking device::SensorwertRefs).
// A library exports its entry point with
//     extern "C" QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Fill)
#define VELMORIX_SENSORWERT_FROM(name, fill)                                                                           \
    void QV_CALL name(double* P1, double* P2, double* P3, double* P4, double* P5, double* P6, double* P7, double* P8,  \
                      double* P9, double* P10, double* P11, double* P12, double* R1, double* R2, double* R3,           \
                      double* R4, double* R5, double* R6, double* R7, double* R8, double* R9, double* R10,             \
                      double* R11, double* R12, double* F1, double* F2, double* F3, double* F4, double* F5,            \
                      double* F6, double* F7, double* F8, double* F9, double* F10, double* F11, double* F12,           \
                      double* Verbunden, double* USB_Version, double* PID, double* Reserve)                            \
    {                                                                                                                  \
        double* const refs[::device::kSensorwertValues] = {                                                            \
            P1, P2, P3, P4, P5, P6,  P7,  P8,  P9,        P10,         P11, P12,    R1, R2,                            \
            R3, R4, R5, R6, R7, R8,  R9,  R10, R11,       R12,         F1,  F2,     F3, F4,                            \
            F5, F6, F7, F8, F9, F10, F11, F12, Verbunden, USB_Version, PID, Reserve};                                  \
        fill(::device::SensorwertRefs(refs));                                                                          \
    }

namespace device {

// The entry point over Fill, for a double that hands it to the program
// in-process: s.entry.sensorwert = &device::SensorwertFrom<&Fill>.
template <void (*Fill)(SensorwertRefs)>
VELMORIX_SENSORWERT_FROM(SensorwertFrom, Fill)

}  // namespace device
