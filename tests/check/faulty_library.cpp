// A device library that keeps the contract but for the one fault it is built
// with (FAULT_<name> defined by the build):
//   FAULT_missing_entry  no entry point Ref_punkt_anfahren
//   FAULT_unwritten      sensorwert leaves F5 as it found it
//   FAULT_slow           sensorwert takes 5 ms
//   FAULT_fp_control     sensorwert sets the x87 precision to 53 bits
//   FAULT_nan_code       error code F3 is NaN
//   FAULT_unloadable     needs a function that no library provides
//   FAULT_crash          the third sensorwert writes through a null pointer
//   FAULT_hang           the third sensorwert never returns
//   FAULT_late_writer    a thread of its own writes P1 and Reserve 5 ms after
//                        sensorwert has returned
//   FAULT_pumping        sensorwert dispatches the caller's window messages,
//                        as a library showing a box of its own does (Windows;
//                        elsewhere it keeps the contract)

#include <chrono>
#include <cmath>
#include <thread>

#if defined(_WIN32) && (defined(FAULT_late_writer) || defined(FAULT_pumping))
#include <windows.h>
#endif

#include "device/quellvanz.h"
#include "device/sensorwert_adapter.h"

#ifdef FAULT_unloadable
extern "C" void quellvanz_dependency_that_is_not_there();
#endif

namespace {
bool installed = false;
int reads = 0;

#ifdef FAULT_late_writer
// The references the writer writes into, as the last sensorwert got them.
double* lateP1 = nullptr;
double* lateReserve = nullptr;

void WriteLate()
{
#ifdef _WIN32
    Sleep(5);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
#endif
    *lateP1 = 1234.5;
    *lateReserve = 7.0;
}

// One writer at a time: the next call, and USBClose, wait for the last one.
#ifdef _WIN32
HANDLE writer = nullptr;

DWORD WINAPI WriterThread(void*)
{
    WriteLate();
    return 0;
}

void StartWriter() { writer = CreateThread(nullptr, 0, WriterThread, nullptr, 0, nullptr); }

void JoinWriter()
{
    if (writer != nullptr) {
        WaitForSingleObject(writer, INFINITE);
        CloseHandle(writer);
        writer = nullptr;
    }
}
#else
std::thread writer;

void StartWriter() { writer = std::thread(WriteLate); }

void JoinWriter()
{
    if (writer.joinable())
        writer.join();
}
#endif
#endif

void Sensorwert(device::SensorwertRefs out)
{
    using namespace device::sensorwert_at;
    ++reads;
#ifdef FAULT_late_writer
    JoinWriter();
#endif
    for (std::size_t slot = 0; slot < QV_SLOTS; ++slot) {
        *out[kReading + slot] = 1500.0 + static_cast<double>(slot);
        *out[kStatus + slot] = 0.0;
#ifdef FAULT_unwritten
        if (slot == 4)
            continue;  // F5 stays as the caller left it
#endif
        *out[kCode + slot] = 0.0;
    }
    *out[kVerbunden] = installed ? 1.0 : 0.0;
    *out[kUSB_Version] = 209.0;
    *out[kPID] = 62170.0;
    *out[kReserve] = 0.0;

#ifdef FAULT_slow
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
#endif
#ifdef FAULT_fp_control
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    word = static_cast<unsigned short>((word & ~0x0300u) | 0x0200u);
    asm volatile("fldcw %0" : : "m"(word));
#endif
#ifdef FAULT_nan_code
    *out[kCode + 2] = std::nan("");  // F3
#endif
#ifdef FAULT_crash
    if (reads == 3) {
        volatile double* volatile nowhere = nullptr;
        *nowhere = 1.0;
    }
#endif
#ifdef FAULT_hang
    while (reads == 3)
        std::this_thread::sleep_for(std::chrono::hours(1));
#endif
#ifdef FAULT_late_writer
    lateP1 = out[kReading];
    lateReserve = out[kReserve];
    StartWriter();
#endif
#if defined(FAULT_pumping) && defined(_WIN32)
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
#endif
}

}  // namespace

extern "C" {

QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*)
{
#ifdef FAULT_unloadable
    quellvanz_dependency_that_is_not_there();
#endif
    installed = true;
}

QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Sensorwert)

    QV_EXPORT void QV_CALL USBClose(void)
{
#ifdef FAULT_late_writer
    JoinWriter();
#endif
    installed = false;
}

#ifndef FAULT_missing_entry
QV_EXPORT void QV_CALL Ref_punkt_anfahren(double) {}
#endif

}  // extern "C"
