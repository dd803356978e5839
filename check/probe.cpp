#include "check/probe.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "check/fpenv.h"
#include "check/records.h"
#include "device/library.h"

namespace check {

namespace {

using Clock = std::chrono::steady_clock;

class Caller {
public:
    explicit Caller(const LineSink& send) : send_(send) {}

    // Makes one call, with the floating-point environment read around it and
    // put back when the call changed it, so that every call starts from the
    // program's environment.
    template <typename Call>
    Done Make(const char* step, long n, Call call)
    {
        send_("begin " + std::string(step) + " " + std::to_string(n));
        Done done;
        done.step = step;
        done.n = n;
        done.before = ReadFpEnvironment();
        const Clock::time_point start = Clock::now();
        call();
        const Clock::time_point end = Clock::now();
        done.after = ReadFpEnvironment();
        if (done.after != done.before)
            RestoreFpEnvironment(done.before);
        done.startNs = Nanoseconds(start - origin_);
        done.durationNs = Nanoseconds(end - start);
        return done;
    }

    void Report(const Done& done) { send_(DoneRecord(done)); }

private:
    static std::int64_t Nanoseconds(Clock::duration d)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    }
    const LineSink& send_;
    const Clock::time_point origin_ = Clock::now();
};

// One read: every reference filled with the sentinel, then the call.
Done Read(Caller& caller, qv_sensorwert_fn sensorwert, long n)
{
    double v[kValues];
    for (double& value : v)
        std::memcpy(&value, &kSentinel, sizeof value);  // bit for bit: no load through the FPU
    Done done = caller.Make("sensorwert", n, [&] {
        sensorwert(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
                   &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19], &v[20], &v[21], &v[22],
                   &v[23], &v[24], &v[25], &v[26], &v[27], &v[28], &v[29], &v[30], &v[31], &v[32], &v[33],
                   &v[34], &v[35], &v[36], &v[37], &v[38], &v[39]);
    });
    std::memcpy(done.values.data(), v, sizeof v);
    caller.Report(done);
    return done;
}

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

// After Ref_punkt_anfahren: reads every poll interval until the channel's
// status has gone to 2 and then to 16, or the time is up.
void FollowReference(Caller& caller, qv_sensorwert_fn sensorwert, int channel, long& n)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kReferenceSeconds);
    const int status = kFirstStatus + channel - 1;
    bool searching = false;
    while (Clock::now() < deadline) {
        Pause();
        const double value = ValueOf(Read(caller, sensorwert, ++n).values[status]);
        searching = searching || value == 2;
        if (searching && value == 16)
            return;
    }
}

}  // namespace

void Probe(const Options& options, const LineSink& send)
{
    device::ModuleHandle module = 0;
    send("begin load 0");
    if (!device::LoadModule(module, LibraryToLoad(options))) {
        send("load 0 " + device::LastLoadProblem());
        return;
    }
    send("load 1 " + LoadedModulePath(module));

    // Each entry point by itself, so that every missing one is named; the
    // program binds the library only when all four are there.
    void* entry[4] = {};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        bool found = true;
        entry[i] = device::GetModuleSymbolEx(module, kEntryNames[i], found);
        send("entry " + std::string(kEntryNames[i]) + (found ? " 1" : " 0"));
        all = all && found;
    }
    if (!all) {
        send("end");
        return;
    }
    const auto install = reinterpret_cast<qv_install_fn>(entry[0]);
    const auto sensorwert = reinterpret_cast<qv_sensorwert_fn>(entry[1]);
    const auto USBClose = reinterpret_cast<qv_USBClose_fn>(entry[2]);
    const auto Ref_punkt_anfahren = reinterpret_cast<qv_Ref_punkt_anfahren_fn>(entry[3]);

    Caller caller(send);
    // As the program calls it: 0.0 and 0.0 by value, five references that
    // are never read back.
    double Reserve1 = 0.0, Reserve2 = 0.0, Reserve[5] = {};
    caller.Report(caller.Make("install", 0, [&] {
        install(Reserve1, Reserve2, &Reserve[0], &Reserve[1], &Reserve[2], &Reserve[3], &Reserve[4]);
    }));

    long n = 0;
    while (n < options.calls) {
        Pause();
        Read(caller, sensorwert, ++n);
    }

    if (options.reference != 0) {
        const double channel = options.reference;
        Pause();
        caller.Report(caller.Make("Ref_punkt_anfahren", options.reference, [&] { Ref_punkt_anfahren(channel); }));
        FollowReference(caller, sensorwert, options.reference, n);
    }

    Pause();
    caller.Report(caller.Make("USBClose", 0, [&] { USBClose(); }));
    send("end");
}

}  // namespace check
