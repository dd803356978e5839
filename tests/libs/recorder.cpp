// A device library for the tests: it writes scripted values in every read and
// records every call, so a test can drive whole ticks and check what the
// program asked of the device. A test can also have one call run a function
// of the test's before it returns, as a library that shows its own box or
// runs a message loop inside a call would let the window's events through. Built as "quellvanz.dll" beside the tests that
// load it; with RECORDER_WITHOUT_INSTALL it lacks the entry point "install".

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

void Sensorwert(device::SensorwertRefs out)
{
    Recorder& r = recorder();
    const Call call("sensorwert", ++r.reads);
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

}  // namespace

extern "C" {

#ifndef RECORDER_WITHOUT_INSTALL
QV_EXPORT void QV_CALL install(double Reserve1, double Reserve2, double*, double*, double*, double*,
                               double*)
{
    Recorder& r = recorder();
    const Call call("install", ++r.installs);
    r.installArgs[0] = Reserve1;
    r.installArgs[1] = Reserve2;
    call.runInside();
}
#endif

QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Sensorwert)

QV_EXPORT void QV_CALL USBClose(void)
{
    Recorder& r = recorder();
    const Call call("USBClose", r.closes + 1);
    call.runInside();
    ++r.closes;
}

QV_EXPORT void QV_CALL Ref_punkt_anfahren(double Kanal)
{
    Recorder& r = recorder();
    const Call call("Ref_punkt_anfahren", static_cast<int>(r.refChannels.size()) + 1);
    r.refChannels.push_back(Kanal);
    call.runInside();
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

QV_EXPORT const char* recorder_calls(void)
{
    return recorder().calls.c_str();
}

QV_EXPORT void recorder_set_inside(const char* entryPoint, int nth, void (*inside)(void*), void* context)
{
    recorder().inside[entryPoint] = {nth, inside, context};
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
