/*
 * quellvanz.h - the four entry points of the device library "quellvanz.dll".
 *
 * This header is plain C and stands on its own, so that the author of a device
 * library (a driver for real hardware, or a simulator) can build against it
 * exactly as the program does.
 *
 * Every argument is an IEEE 754 double, passed by value or by reference, and
 * no entry point returns anything. On 32-bit Windows the entry points use the
 * stdcall convention; everywhere else the platform's C convention.
 *
 * What the program relies on:
 *  - install makes the device ready for sensorwert. It is called once, with
 *    0.0 and 0.0 by value and five references the program never reads back.
 *  - sensorwert writes all 40 values before it returns, and never at another
 *    time. In order: the readings of channel slots 1..12, the reference
 *    statuses of slots 1..12, the error codes of slots 1..12, then the
 *    connection state, the USB version, the USB product id, and a reserve.
 *      connection state: 1 or 4 connected (1 also announces a new
 *                        connection), any other value not connected;
 *      USB version:      major * 100 + minor (209 is 2.09);
 *      reading:          position in signal periods;
 *      reference status: 0 mark not yet found, 2 search running, 16 passed;
 *      error code:       1 supply voltage, 2 checksum, 3 speed, 5 sensor not
 *                        ready, 7 5V supply; any other code is no error.
 *  - USBClose closes the connection; it is called once, at the end.
 *  - Ref_punkt_anfahren starts the reference-mark search of display channel
 *    1.0 .. 8.0; later reads report status 2, then 16.
 *  - A missing or unplugged device shows only as a connection state other
 *    than 1 and 4: no call fails, and every call returns promptly.
 */
#ifndef QUELLVANZ_H
#define QUELLVANZ_H

#if defined(_WIN32) && !defined(_WIN64)
#define QV_CALL __stdcall
#else
#define QV_CALL
#endif

#if defined(_WIN32)
#define QV_EXPORT __declspec(dllexport)
#else
#define QV_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Number of channel slots that sensorwert fills. */
#define QV_SLOTS 12

typedef void(QV_CALL* qv_install_fn)(double Reserve1, double Reserve2, double* Reserve3, double* Reserve4,
                                     double* Reserve5, double* Reserve6, double* Reserve7);

typedef void(QV_CALL* qv_sensorwert_fn)(double* P1, double* P2, double* P3, double* P4, double* P5, double* P6,
                                        double* P7, double* P8, double* P9, double* P10, double* P11, double* P12,
                                        double* R1, double* R2, double* R3, double* R4, double* R5, double* R6,
                                        double* R7, double* R8, double* R9, double* R10, double* R11, double* R12,
                                        double* F1, double* F2, double* F3, double* F4, double* F5, double* F6,
                                        double* F7, double* F8, double* F9, double* F10, double* F11, double* F12,
                                        double* Verbunden, double* USB_Version, double* PID, double* Reserve);

typedef void(QV_CALL* qv_USBClose_fn)(void);

typedef void(QV_CALL* qv_Ref_punkt_anfahren_fn)(double Kanal);

/* Declarations for a library author: define these in your library. */
QV_EXPORT void QV_CALL install(double Reserve1, double Reserve2, double* Reserve3, double* Reserve4, double* Reserve5,
                               double* Reserve6, double* Reserve7);
QV_EXPORT void QV_CALL sensorwert(double* P1, double* P2, double* P3, double* P4, double* P5, double* P6, double* P7,
                                  double* P8, double* P9, double* P10, double* P11, double* P12, double* R1, double* R2,
                                  double* R3, double* R4, double* R5, double* R6, double* R7, double* R8, double* R9,
                                  double* R10, double* R11, double* R12, double* F1, double* F2, double* F3, double* F4,
                                  double* F5, double* F6, double* F7, double* F8, double* F9, double* F10, double* F11,
                                  double* F12, double* Verbunden, double* USB_Version, double* PID, double* Reserve);
QV_EXPORT void QV_CALL USBClose(void);
QV_EXPORT void QV_CALL Ref_punkt_anfahren(double Kanal);

#ifdef __cplusplus
}
#endif

#endif /* QUELLVANZ_H */
