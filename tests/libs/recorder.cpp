// A device library for the tests: it writes scripted values in every read and
// records every call, so a test can drive whole ticks and check what the
// program asked of the device. A test can also have one call run a function
// of the test's before it returns, as a library that shows its own box or
// runs a message loop inside a call would let the window's events through. Built as "quellvanz.dll" beside the tests that
// load it; with RECORDER_WITHOUT_INSTALL it lacks the entry point "install".
// On Windows a test can also have one call fail as a faulty library's would,
// by a structured exception raised inside the library (recorder_set_fault).

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "device/quellvanz.h"
#include "device/sensorwert_adapter.h"
#define RECORDER_LIBRARY_SIDE
#include "tests/libs/recorder.h"

static_assert(kRecorderValues == device::kSensorwertValues);

namespace {

struct Recorder {
    double values[kRecorderValues] = {};  // what the next reads write
    int delayMs = 0;                      // how long a read takes
    int installs = 0, reads = 0, closes = 0;
    int readsAfterClose = 0;
    double installArgs[2] = {-1.0, -1.0};
    std::vector<double> refChannels;
    // Every call by name in the order it began, with "(nested)" where it
    // began while another call was in progress and "(after USBClose)".
    std::string calls;
    int depth = 0;
    // Per entry point, the call inside which a function of the test's runs:
    // the nth call, counted from the library's load or last reset.
    struct Inside {
        int nth = 0;
        void (*run)(void*) = nullptr;
        void* context = nullptr;
    };
    std::map<std::string, Inside> inside;
    // Per entry point, the call that ends in a fault (RecorderFault).
    struct Fault {
        int nth = 0;
        int kind = 0;
    };
    std::map<std::string, Fault> faults;
};

Recorder& recorder()
{
    static Recorder r;
    return r;
}

// Records one call for as long as it runs.
class Call {
public:
    Call(const char* name, int nth) : r_(recorder())
    {
        if (!r_.calls.empty())
            r_.calls += ' ';
        r_.calls += name;
        if (r_.depth > 0)
            r_.calls += "(nested)";
        if (r_.closes > 0)
            r_.calls += "(after USBClose)";
        ++r_.depth;
        const auto found = r_.inside.find(name);
        if (found != r_.inside.end() && found->second.nth == nth)
            inside_ = found->second;
    }
    ~Call() { --r_.depth; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Runs the test's function if this is the call it was meant for.
    void runInside() const
    {
        if (inside_.run)
            inside_.run(inside_.context);
    }

private:
    Recorder& r_;
    Recorder::Inside inside_;
};

#ifdef _WIN32
// Ends the call in the fault set for it, if this is the call it was set for.
// Called after the call's record is complete, so that what the call did
// stays recorded however the fault leaves the library.
void FaultIfSet(const char* entryPoint, int nth)
{
    const auto found = recorder().faults.find(entryPoint);
    if (found == recorder().faults.end() || found->second.nth != nth)
        return;
    switch (found->second.kind) {
    case RecorderFault::AccessViolation: {
        // Through a variable, so that the compiler cannot see the address.
        volatile std::uintptr_t address = kRecorderFaultAddress;
        *reinterpret_cast<volatile int*>(address) = 1;
    } break;
    case RecorderFault::Raise:
        RaiseException(kRecorderExceptionCode, 0, 0, nullptr);
        break;
    case RecorderFault::ZeroDivide: {
        // The division traps, as in a library that unmasks the exception
        // for itself: x87 and SSE both unmasked; the 64-bit library divides
        // with SSE, as its compiler does, the 32-bit one with the x87, as
        // 32-bit libraries of other compilers do (and since qemu-i386, which
        // runs the 32-bit wine here, raises no SSE traps at all).
        unsigned short x87;
        __asm__ volatile("fnstcw %0" : "=m"(x87));
        x87 = static_cast<unsigned short>(x87 & ~0x0004u);
        __asm__ volatile("fldcw %0" : : "m"(x87));
        unsigned mxcsr;
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
        mxcsr &= ~0x0200u;
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
        volatile double zero = 0.0;
#ifdef _WIN64
        volatile double quotient = 1.0 / zero;
        (void)quotient;
#else
        const double divisor = zero;
        __asm__ volatile("fld1\n\tfdivl %0\n\tfwait\n\tfstp %%st(0)" : : "m"(divisor) : "memory");
#endif
        // Still here: the processor raised no trap (qemu-i386 emulates
        // none). Said in the record, so that a test can tell.
        recorder().calls += "(not trapped)";
        break;
    }
    default:
        break;
    }
}
#else
void FaultIfSet(const char*, int) {}
#endif

void SensorwertCall(Recorder& r, int nth, device::SensorwertRefs out)
{
    const Call call("sensorwert", nth);
    if (r.closes > 0)
        ++r.readsAfterClose;
    if (r.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    // Half of the values written, as a library that lets events through
    // in the middle of its work would leave them, the rest afterwards.
    for (int i = 0; i < kRecorderValues / 2; ++i)
        *out[i] = r.values[i];
    call.runInside();
    for (int i = kRecorderValues / 2; i < kRecorderValues; ++i)
        *out[i] = r.values[i];
}

void Sensorwert(device::SensorwertRefs out)
{
    Recorder& r = recorder();
    const int nth = ++r.reads;
    SensorwertCall(r, nth, out);
    FaultIfSet("sensorwert", nth);
}

}  // namespace

extern "C" {

#ifndef RECORDER_WITHOUT_INSTALL
QV_EXPORT void QV_CALL install(double Reserve1, double Reserve2, double*, double*, double*, double*, double*)
{
    Recorder& r = recorder();
    {
        const Call call("install", ++r.installs);
        r.installArgs[0] = Reserve1;
        r.installArgs[1] = Reserve2;
        call.runInside();
    }
    FaultIfSet("install", r.installs);
}
#endif

QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Sensorwert)

    QV_EXPORT void QV_CALL USBClose(void)
{
    Recorder& r = recorder();
    {
        const Call call("USBClose", r.closes + 1);
        call.runInside();
        ++r.closes;
    }
    FaultIfSet("USBClose", r.closes);
}

QV_EXPORT void QV_CALL Ref_punkt_anfahren(double Kanal)
{
    Recorder& r = recorder();
    const Call call("Ref_punkt_anfahren", static_cast<int>(r.refChannels.size()) + 1);
    r.refChannels.push_back(Kanal);
    call.runInside();
}

QV_EXPORT void recorder_reset(void) { recorder() = Recorder{}; }

QV_EXPORT void recorder_set_values(const double* values)
{
    std::memcpy(recorder().values, values, sizeof recorder().values);
}

QV_EXPORT void recorder_set_delay_ms(int ms) { recorder().delayMs = ms; }

QV_EXPORT int recorder_count(const char* entryPoint)
{
    const Recorder& r = recorder();
    const std::string name = entryPoint;
    if (name == "install")
        return r.installs;
    if (name == "sensorwert")
        return r.reads;
    if (name == "USBClose")
        return r.closes;
    if (name == "Ref_punkt_anfahren")
        return static_cast<int>(r.refChannels.size());
    if (name == "sensorwert after USBClose")
        return r.readsAfterClose;
    return -1;
}

QV_EXPORT const char* recorder_calls(void) { return recorder().calls.c_str(); }

QV_EXPORT void recorder_set_inside(const char* entryPoint, int nth, void (*inside)(void*), void* context)
{
    recorder().inside[entryPoint] = {nth, inside, context};
}

#ifdef _WIN32
QV_EXPORT void recorder_set_fault(const char* entryPoint, int nth, int kind)
{
    recorder().faults[entryPoint] = {nth, kind};
}
#endif

QV_EXPORT double recorder_install_arg(int i) { return recorder().installArgs[i]; }

QV_EXPORT double recorder_ref_channel(int i) { return recorder().refChannels.at(static_cast<std::size_t>(i)); }

}  // extern "C"
