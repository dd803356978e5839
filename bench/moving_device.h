// The device the benchmarks tick against, played in-process: a connected
// Velmorix M3 (state 1, USB 2.09) whose twelve slots move by `step` signal
// periods per read (0: all still), every reference mark passed, no errors.
#pragma once

#include <cstddef>

#include "device/sensorwert_adapter.h"

struct MovingDevice {
    static inline double position = 0.0;
    static inline double step = 1.0;
    static inline long reads = 0;

    // Bound as device::SensorwertFrom<&MovingDevice::Sensorwert>.
    static void Sensorwert(device::SensorwertRefs out)
    {
        using namespace device::sensorwert_at;
        ++reads;
        position += step;
        for (std::size_t slot = 0; slot < QV_SLOTS; ++slot) {
            *out[kReading + slot] = 1500.0 + position * static_cast<double>(slot + 1);
            *out[kStatus + slot] = 16;
            *out[kCode + slot] = 0;
        }
        *out[kVerbunden] = 1;
        *out[kUSB_Version] = 209;
        *out[kPID] = 62170;
        *out[kReserve] = 0;
    }
};
