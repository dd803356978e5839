// Control side of the tests' recording device library, reached through the
// library the program loaded (the same file is the same image).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

// sensorwert's values in call order: 12 readings, 12 reference statuses,
// 12 error codes, connection state, USB version, product id, reserve.
inline constexpr int kRecorderValues = 40;

// How a call of the recording library can end on Windows, as a faulty
// library's would (RecorderControl::setFault): a write to
// kRecorderFaultAddress, RaiseException with kRecorderExceptionCode, or a
// floating-point division by zero with the exception unmasked. A division
// that did not trap (an emulator without floating-point traps) marks its
// call "(not trapped)" in calls().
enum RecorderFault { AccessViolation = 1, Raise = 2, ZeroDivide = 3 };
inline constexpr std::uintptr_t kRecorderFaultAddress = 0x10;
inline constexpr unsigned long kRecorderExceptionCode = 0xE0564D58;  // "VMX"

#ifndef RECORDER_LIBRARY_SIDE
#include "tests/support/dynamic_library.h"

class RecorderControl {
public:
    explicit RecorderControl(const std::string& path) : library_(path) {}

    void reset() { library_.get<void (*)()>("recorder_reset")(); }
    void setValues(const std::array<double, kRecorderValues>& v)
    {
        library_.get<void (*)(const double*)>("recorder_set_values")(v.data());
    }
    void setDelayMs(int ms) { library_.get<void (*)(int)>("recorder_set_delay_ms")(ms); }
    int count(const char* entryPoint) { return library_.get<int (*)(const char*)>("recorder_count")(entryPoint); }
    double installArg(int i) { return library_.get<double (*)(int)>("recorder_install_arg")(i); }
    double refChannel(int i) { return library_.get<double (*)(int)>("recorder_ref_channel")(i); }
    // Every call in the order it began: "install sensorwert sensorwert
    // Ref_punkt_anfahren USBClose", a call that began inside another marked
    // "(nested)", one after USBClose "(after USBClose)".
    std::string calls() { return library_.get<const char* (*)()>("recorder_calls")(); }
    // Has the `nth` call of `entryPoint` (counted from the last reset) run
    // `inside(context)` before it returns; sensorwert runs it with half of
    // its values written.
    void runInside(const char* entryPoint, int nth, void (*inside)(void*), void* context)
    {
        library_.get<void (*)(const char*, int, void (*)(void*), void*)>("recorder_set_inside")(entryPoint, nth, inside,
                                                                                                context);
    }

#ifdef _WIN32
    // Has the `nth` call of `entryPoint` (counted from the last reset) end in
    // `fault`, raised inside the library once the call is recorded.
    void setFault(const char* entryPoint, int nth, RecorderFault fault)
    {
        library_.get<void (*)(const char*, int, int)>("recorder_set_fault")(entryPoint, nth, fault);
    }
#endif

private:
    velmorix_test::DynamicLibrary library_;
};

// RecorderControl::calls() with each run of one call shortened:
// "install sensorwert sensorwert sensorwert USBClose" as
// "install sensorwert×3 USBClose".
inline std::string CollapsedCalls(const std::string& calls)
{
    std::string out, last;
    int run = 0;
    const auto flush = [&] {
        if (run > 0)
            out += (out.empty() ? "" : " ") + last + (run > 1 ? "×" + std::to_string(run) : "");
    };
    for (std::size_t at = 0; at <= calls.size();) {
        const std::size_t end = std::min(calls.find(' ', at), calls.size());
        const std::string call = calls.substr(at, end - at);
        if (call == last) {
            ++run;
        } else {
            flush();
            last = call;
            run = 1;
        }
        at = end + 1;
    }
    flush();
    return out;
}

// One read's worth of values, by name, for RecorderControl::setValues.
struct Reading {
    std::array<double, kRecorderValues> v{};

    Reading& connected(double state, double pid, double version = 209)
    {
        v[36] = state;
        v[37] = version;
        v[38] = pid;
        return *this;
    }
    Reading& value(int ch, double reading)
    {
        v[ch] = reading;
        return *this;
    }
    Reading& ref(int ch, double status)
    {
        v[12 + ch] = status;
        return *this;
    }
    Reading& code(int ch, double error)
    {
        v[24 + ch] = error;
        return *this;
    }
};

#endif
