// The platform's library loader, as the binding (library.cpp) uses it. One
// implementation per platform: library_posix.cpp (dlopen) and
// library_win32.cpp (LoadLibraryExW).
#pragma once

#include <string>

#include "device/library.h"

namespace device {

// Loads the library FileName, given by its bare name, from the places the
// platform's loader searches, but never from the current directory. Returns
// 0 on failure and says why in `why`; on success names the folder the
// library was loaded from in `from`.
ModuleHandle OpenLibrary(const std::string& FileName, std::string& why, std::string& from);

// The address of the entry point SymbolName of a loaded library, or null
// with the reason in `why`.
void* FindEntryPoint(ModuleHandle Module, const char* SymbolName, std::string& why);

// The running program's file name without folder and extension
// ("velmorix-demo", "quellvanz-check"): the binding's lines on standard
// error begin with it, whichever program binds the library.
std::string ProgramName();

}  // namespace device
