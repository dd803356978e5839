// Binding of the device library: loading it by its bare file name and
// resolving its entry points.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/guarded_call.h"  // CallEntryPoint: every call into the library
#include "device/quellvanz.h"

namespace device {

// The device library's file, loaded by this bare name: beside the program,
// or wherever the platform's loader finds libraries (never the current
// directory).
inline constexpr const char* kLibraryName = "quellvanz.dll";

// Identifies a loaded library; 0 means none.
using ModuleHandle = std::uintptr_t;

// The four entry points; null while not resolved.
struct EntryPoints {
    qv_install_fn install = nullptr;
    qv_sensorwert_fn sensorwert = nullptr;
    qv_USBClose_fn USBClose = nullptr;
    qv_Ref_punkt_anfahren_fn Ref_punkt_anfahren = nullptr;
};

// The entry points' exported names, in the order of EntryPoints.
inline constexpr std::array<const char*, 4> kEntryPointNames = {"install", "sensorwert", "USBClose",
                                                                "Ref_punkt_anfahren"};

// What LoadModule did: whether Module holds a library, and if not, why.
struct LoadResult {
    bool loaded = false;
    std::string why;   // the reason for a refusal
    std::string from;  // the folder the library was loaded from (empty when refused)
    explicit operator bool() const { return loaded; }
};

// Loads FileName by the platform's search rules for a bare name, never from
// the current directory, unless Module already holds a handle (a library is
// never loaded twice). Keeps the program's floating-point control words
// whatever the library's own initialisation does to them. Stores the handle,
// or 0 on failure, in Module. A failure also writes its reason as one line
// on standard error.
// On Windows the safe search comes first (the program's folder, System32);
// when it finds nothing, the classic one (also the Windows folder and the
// absolute folders of PATH), with the current directory taken out for the
// process (SetDllDirectoryW(L"")). The folder the library came from goes to
// the debugger's output (OutputDebugStringW). The reasons for the errors
// 193 and 126 say what is wrong, in German.
LoadResult LoadModule(ModuleHandle& Module, const std::string& FileName);

// The address of the entry point exported as SymbolName, or null when Module
// is 0 or there is none; a null result sets Accu to false, else Accu keeps its
// value, so one flag can collect a series of look-ups. A missing entry point
// of a loaded library is named in one line on standard error.
void* GetModuleSymbolEx(ModuleHandle Module, const char* SymbolName, bool& Accu);

// What ResolveEntryPoints found: the entry points there are, and the names
// of those there are not, in the order of kEntryPointNames.
struct Resolved {
    EntryPoints entry;
    std::vector<std::string> missing;
};

// Looks up the four entry points of a loaded library (GetModuleSymbolEx for
// each, so that every missing one is named on standard error).
Resolved ResolveEntryPoints(ModuleHandle Module);

// Unloads nothing: forgets all four entry points (sets them to null), so
// that no call can reach a library that lacks one of them; the library
// itself stays loaded until the process ends, as the program has always left
// it (unloading it could run code of a library that is not ours). The name
// is the program's own for this step, kept so that it reads like the
// activation it belongs to.
void UnloadSetupApi(EntryPoints& entryPoints);

}  // namespace device
