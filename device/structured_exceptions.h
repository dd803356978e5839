// Structured exceptions raised inside the device library (Windows).
//
// On Windows a fault inside a DLL is not a C++ exception but a structured
// exception: an access violation, a floating-point trap the library unmasked
// for itself, a RaiseException, a C++ exception of another compiler. Left
// alone, it ends the process with the system's crash report, and USBClose is
// never called. CallEntryPoint (device/guarded_call.h) runs every call into
// the library through CallShielded, which turns such an exception into the
// program's own failure (common::Failure), with a German text that names the
// exception, where it happened and, for an access violation, the address the
// library touched.
//
// On Linux a signal inside the library (SIGSEGV, SIGFPE) still ends the
// program: nothing here catches it.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <string>

namespace device {

// What the system reported of one structured exception, kept once it has
// been caught.
struct CaughtException {
    std::uint32_t code = 0;
    const void* address = nullptr;  // where it was raised
    std::uint32_t parameters = 0;   // how many of `information` the system filled
    std::uintptr_t information[15] = {};
    // The SSE control register at the fault, when the system gave it: an SSE
    // trap comes as one code for all kinds, its kind lies in these flags.
    bool mxcsrKnown = false;
    std::uint32_t mxcsr = 0;
};

// The German text for a caught exception: its name, the address and the
// module there ("Zugriffsverletzung bei Adresse 00007FF8A1B21370 in Modul
// 'quellvanz.dll'. Schreiben von Adresse 0000000000000010"). `entryPoint` is
// the entry point that was called: when the exception was raised in another
// module (RaiseException is in the system's own), the text also names the
// library that was called.
std::string ExceptionText(const CaughtException& caught, const void* entryPoint);

// Calls invoke(call). Returns when it returns; a C++ exception leaving it
// goes on unchanged; a structured exception that the library did not handle
// itself ends the call (the library's own frames are unwound, its
// termination handlers run) and is thrown as common::Failure with
// ExceptionText. The x87 unit is reset before that, so that no register or
// pending flag of the interrupted computation stays behind; the caller puts
// the control words back (FloatingPointGuard).
void CallShielded(void (*invoke)(void* call), void* call, const void* entryPoint);

}  // namespace device

#endif
