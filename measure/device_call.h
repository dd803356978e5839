// Every call into the device library: under the floating-point guard, and
// marked in the State while it is on the stack.
#pragma once

#include "device/guarded_call.h"
#include "measure/state.h"

namespace measure {

// CallDevice(s, s.entry.USBClose), CallDevice(s, s.entry.Ref_punkt_anfahren, 3.0).
template <typename EntryPoint, typename... Args>
void CallDevice(State& s, EntryPoint entryPoint, Args... args)
{
    struct InCall {
        bool& flag;
        explicit InCall(bool& f) : flag(f) { flag = true; }
        ~InCall() { flag = false; }
    } inCall{s.inDeviceCall};
    device::CallEntryPoint(entryPoint, args...);
}

}  // namespace measure
