// The part of the binding that is the same on every platform: the
// floating-point guard around the load, the reasons on standard error, and
// forgetting the entry points. The platform's loader is in
// library_posix.cpp or library_win32.cpp.
#include "device/library.h"

#include <cstdio>
#include <string>

#include "device/guarded_call.h"
#include "device/loader.h"

namespace device {

namespace {

// The operator sees one message for every failed load, and nothing for a
// missing entry point; whoever installs a library learns the cause here, in
// one line on standard error.
void ReportProblem(const std::string& text, const std::string& why)
{
    std::string line = ProgramName() + ": " + text + why;
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

LoadResult LoadModule(ModuleHandle& Module, const std::string& FileName)
{
    LoadResult result;
    if (Module == 0) {
        {
            // Whatever the library's initialisation does to the control
            // words, the program's come back.
            const FloatingPointGuard guard;
            Module = OpenLibrary(FileName, result.why, result.from);
        }
        if (Module == 0)
            ReportProblem("device library \"" + FileName + "\" not loaded: ", result.why);
    }
    result.loaded = Module != 0;
    return result;
}

void* GetModuleSymbolEx(ModuleHandle Module, const char* SymbolName, bool& Accu)
{
    void* result = nullptr;
    if (Module != 0) {
        std::string why;
        result = FindEntryPoint(Module, SymbolName, why);
        if (result == nullptr)
            ReportProblem("device library has no entry point \"" + std::string(SymbolName) + "\": ", why);
    }
    if (result == nullptr)
        Accu = false;
    return result;
}

Resolved ResolveEntryPoints(ModuleHandle Module)
{
    Resolved r;
    void* found[kEntryPointNames.size()] = {};
    for (std::size_t i = 0; i < kEntryPointNames.size(); ++i) {
        bool present = true;
        found[i] = GetModuleSymbolEx(Module, kEntryPointNames[i], present);
        if (!present)
            r.missing.emplace_back(kEntryPointNames[i]);
    }
    r.entry.install = reinterpret_cast<qv_install_fn>(found[0]);
    r.entry.sensorwert = reinterpret_cast<qv_sensorwert_fn>(found[1]);
    r.entry.USBClose = reinterpret_cast<qv_USBClose_fn>(found[2]);
    r.entry.Ref_punkt_anfahren = reinterpret_cast<qv_Ref_punkt_anfahren_fn>(found[3]);
    return r;
}

void UnloadSetupApi(EntryPoints& entryPoints) { entryPoints = EntryPoints{}; }

}  // namespace device
