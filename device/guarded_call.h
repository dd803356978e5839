// Calls into the device library that leave the program's floating-point
// control words as they were, and on Windows turn a structured exception
// raised inside the library into the program's failure
// (device/structured_exceptions.h).
//
// A library may change the x87 control word and the SSE control register in
// its initialisation or in any call: a DLL written in another language often
// unmasks exceptions, and some set 53-bit precision or another rounding. The
// program's floating-point rules need its own settings back before it
// computes anything with what the library delivered.
#pragma once

#include "common/fp.h"
#include "device/structured_exceptions.h"

namespace device {

// Saves the control words when made and loads them again when it ends, also
// when the call in between leaves by an exception.
class FloatingPointGuard {
public:
    FloatingPointGuard() : saved_(common::fp::GetControlWords()) {}
    ~FloatingPointGuard() { common::fp::SetControlWords(saved_); }
    FloatingPointGuard(const FloatingPointGuard&) = delete;
    FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

private:
    common::fp::ControlWords saved_;
};

// Calls one entry point of the library under a FloatingPointGuard:
// CallEntryPoint(s.entry.USBClose), CallEntryPoint(s.entry.Ref_punkt_anfahren, 3.0).
// On Windows a structured exception that the library leaves unhandled ends
// the call as common::Failure, after which the guard puts the control words
// back; a C++ exception goes on as it is.
template <typename EntryPoint, typename... Args>
void CallEntryPoint(EntryPoint entryPoint, Args... args)
{
    const FloatingPointGuard guard;
#ifdef _WIN32
    auto call = [&] { entryPoint(args...); };
    using Call = decltype(call);
    CallShielded([](void* c) { (*static_cast<Call*>(c))(); }, &call, reinterpret_cast<const void*>(entryPoint));
#else
    entryPoint(args...);
#endif
}

}  // namespace device
