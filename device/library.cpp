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

std::string lastProblem;

// The operator sees one message for every failed load, and nothing for a
// missing entry point; whoever installs a library learns the cause here, in
// one line on standard error.
void ReportProblem(const std::string& text, const std::string& why)
{
    lastProblem = why;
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

bool LoadModule(ModuleHandle& Module, const std::string& FileName)
{
    if (Module == 0) {
        std::string why;
        {
            // Whatever the library's initialisation does to the control
            // words, the program's come back.
            const FloatingPointGuard guard;
            Module = OpenLibrary(FileName, why);
        }
        if (Module == 0)
            ReportProblem("device library \"" + FileName + "\" not loaded: ", why);
    }
    return Module != 0;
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

const std::string& LastLoadProblem()
{
    return lastProblem;
}

void UnloadSetupApi(EntryPoints& entryPoints)
{
    entryPoints = EntryPoints{};
}

}  // namespace device
