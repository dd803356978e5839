// Every call into the device library: under the floating-point guard,
// marked in the State while it is on the stack, and told to the State's
// observer of calls when there is one.
#pragma once

#include <chrono>
#include <cstring>
#include <type_traits>

#include "clock/clock.h"
#include "device/guarded_call.h"
#include "measure/state.h"

namespace measure {

// Which entry point a function pointer of the library is, by its type.
template <typename EntryPoint>
constexpr DeviceEntry EntryOf()
{
    if constexpr (std::is_same_v<EntryPoint, qv_install_fn>)
        return DeviceEntry::install;
    else if constexpr (std::is_same_v<EntryPoint, qv_Ref_punkt_anfahren_fn>)
        return DeviceEntry::Ref_punkt_anfahren;
    else if constexpr (std::is_same_v<EntryPoint, qv_USBClose_fn>)
        return DeviceEntry::USBClose;
    else
        return DeviceEntry::sensorwert;
}

// What a call passed and, once it has returned, what sensorwert wrote: the
// arguments by value in order, and the 40 referenced values as bytes (a
// copy through an x87 register would quiet a signalling NaN).
template <typename... Args>
void NoteArguments(DeviceCall& call, Args... args)
{
    [[maybe_unused]] std::size_t byValue = 0;
    [[maybe_unused]] std::size_t byReference = 0;
    (
        [&] {
            if constexpr (std::is_same_v<Args, double>) {
                if (byValue < call.args.size())
                    call.args[byValue++] = args;
            } else if constexpr (std::is_same_v<Args, double*>) {
                if (call.entry == DeviceEntry::sensorwert && byReference < call.values.size())
                    std::memcpy(&call.values[byReference++], args, sizeof(double));
            }
        }(),
        ...);
}

// CallDevice(s, s.entry.USBClose), CallDevice(s, s.entry.Ref_punkt_anfahren, 3.0).
template <typename EntryPoint, typename... Args>
void CallDevice(State& s, EntryPoint entryPoint, Args... args)
{
    struct InCall {
        bool& flag;
        explicit InCall(bool& f) : flag(f) { flag = true; }
        ~InCall() { flag = false; }
    } inCall{s.inDeviceCall};
    if (s.callObserver.seen == nullptr) {
        device::CallEntryPoint(entryPoint, args...);
        return;
    }
    using namespace std::chrono;
    DeviceCall call;
    call.entry = EntryOf<EntryPoint>();
    call.beganNs = clocks::NowNs();
    call.beganUtcNs = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    auto tell = [&] {
        call.tookNs = clocks::NowNs() - call.beganNs;
        NoteArguments(call, args...);
        s.callObserver.seen(s.callObserver.context, call);
    };
    try {
        device::CallEntryPoint(entryPoint, args...);
    } catch (...) {
        tell();
        throw;
    }
    tell();
}

}  // namespace measure
