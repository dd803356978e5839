#include "check/probe.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "check/control_words_text.h"
#include "check/records.h"
#include "common/fp.h"
#include "device/library.h"

namespace check {

namespace {

using Clock = std::chrono::steady_clock;

ControlWords CurrentSettings() { return Settings(common::fp::GetControlWords()); }

class Caller {
public:
    explicit Caller(const LineSink& send) : send_(send) { FillSlots(); }

    // sensorwert's 40 references. They stay where they are for the whole
    // run, as the program's do, so that a library writing into them late
    // writes into memory that is still the check's.
    double* Slots() { return slots_; }

    // Makes one call as the program makes it: under the program's guard of
    // its control words, which puts them back when the call changed them.
    // Around the call: the references read back (what the pause before it
    // left in them), a window message posted and looked for, the control
    // words read.
    template <typename Call>
    Done Make(const char* step, long n, Call call)
    {
        ReportLateWrites();
        send_("begin " + std::string(step) + " " + std::to_string(n));
        Done done;
        done.step = step;
        done.n = n;
        done.before = CurrentSettings();
        messages_.Arm();
        Clock::time_point start, end;
        {
            const device::FloatingPointGuard guard;
            start = Clock::now();
            call();
            end = Clock::now();
            done.after = CurrentSettings();
        }
        if (messages_.Dispatched())
            send_("dispatched " + done.step + " " + std::to_string(n));
        std::memcpy(done.values.data(), slots_, sizeof slots_);
        FillSlots();
        done.startNs = Nanoseconds(start - origin_);
        done.durationNs = Nanoseconds(end - start);
        last_ = done.step + " " + std::to_string(n);
        return done;
    }

    void Report(const Done& done) { send_(DoneRecord(done)); }

    // Names the references that are no longer as the last call's return
    // left them (every one the sentinel), and fills them again.
    void ReportLateWrites()
    {
        if (last_.empty())
            return;
        Values now;
        // Another thread may have written them: read them from memory.
        asm volatile("" : : : "memory");
        std::memcpy(now.data(), slots_, sizeof slots_);
        std::string written;
        for (int i = 0; i < kValues; ++i) {
            if (now[i] != kSentinel)
                written += " " + std::to_string(i);
        }
        if (!written.empty()) {
            send_("late " + last_ + written);
            FillSlots();
        }
    }

private:
    static std::int64_t Nanoseconds(Clock::duration d)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    }

    void FillSlots()
    {
        for (double& slot : slots_)
            std::memcpy(&slot, &kSentinel, sizeof slot);  // bit for bit: no load through the FPU
    }

    const LineSink& send_;
    const Clock::time_point origin_ = Clock::now();
    double slots_[kValues];
    std::string last_;  // the last call made: "sensorwert 12"
    MessageWatch messages_;
};

// One read into the references the check keeps.
Done Read(Caller& caller, qv_sensorwert_fn sensorwert, long n)
{
    double* v = caller.Slots();
    Done done = caller.Make("sensorwert", n, [&] {
        sensorwert(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13],
                   &v[14], &v[15], &v[16], &v[17], &v[18], &v[19], &v[20], &v[21], &v[22], &v[23], &v[24], &v[25],
                   &v[26], &v[27], &v[28], &v[29], &v[30], &v[31], &v[32], &v[33], &v[34], &v[35], &v[36], &v[37],
                   &v[38], &v[39]);
    });
    caller.Report(done);
    return done;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs)); }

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
    // As the program starts: its control words in force before the library
    // is loaded, so the library meets the settings it meets there.
    common::fp::UseProgramControlWords();
    // And as in the program, the calling thread has its window before the
    // library is loaded (on Windows, the caller's watch window). Made before
    // the first report, the start of the window system (seconds under an
    // emulator) counts to the child's start, not to the first call's time.
    Caller caller(send);
    device::ModuleHandle module = 0;
    send("begin load 0");
    if (const device::LoadResult load = device::LoadModule(module, LibraryToLoad(options)); !load) {
        send("load 0 " + load.why);
        return;
    }
    send("load 1 " + LoadedModulePath(module));

    // Every entry point the library lacks is named; the program binds the
    // library only when all four are there.
    const device::Resolved resolved = device::ResolveEntryPoints(module);
    for (const char* name : device::kEntryPointNames) {
        const bool found = std::find(resolved.missing.begin(), resolved.missing.end(), name) == resolved.missing.end();
        send("entry " + std::string(name) + (found ? " 1" : " 0"));
    }
    if (!resolved.missing.empty()) {
        send("end");
        return;
    }
    const auto [install, sensorwert, USBClose, Ref_punkt_anfahren] = resolved.entry;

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
    Pause();
    caller.ReportLateWrites();
    send("end");
}

}  // namespace check
