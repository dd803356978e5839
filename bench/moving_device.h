// The device the benchmarks tick against, played in-process: a connected
// Velmorix M3 (state 1, USB 2.09) whose twelve slots move by `step` signal
// periods per read (0: all still), every reference mark passed, no errors.
#pragma once

struct MovingDevice {
    static inline double position = 0.0;
    static inline double step = 1.0;
    static inline long reads = 0;

    static void Sensorwert(double* P1, double* P2, double* P3, double* P4, double* P5, double* P6,
                           double* P7, double* P8, double* P9, double* P10, double* P11, double* P12,
                           double* R1, double* R2, double* R3, double* R4, double* R5, double* R6,
                           double* R7, double* R8, double* R9, double* R10, double* R11, double* R12,
                           double* F1, double* F2, double* F3, double* F4, double* F5, double* F6,
                           double* F7, double* F8, double* F9, double* F10, double* F11, double* F12,
                           double* Verbunden, double* USB_Version, double* PID, double* Reserve)
    {
        ++reads;
        position += step;
        double* readings[] = {P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12};
        double* statuses[] = {R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12};
        double* codes[] = {F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12};
        for (int slot = 0; slot < 12; ++slot) {
            *readings[slot] = 1500.0 + position * (slot + 1);
            *statuses[slot] = 16;
            *codes[slot] = 0;
        }
        *Verbunden = 1;
        *USB_Version = 209;
        *PID = 62170;
        *Reserve = 0;
    }
};

