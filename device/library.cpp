#include "device/library.h"

#include <dlfcn.h>

#include <cfenv>

namespace device {

bool LoadModule(ModuleHandle& Module, const std::string& FileName)
{
    if (Module == 0) {
        // A library's initialisation may change the FPU and SSE control
        // words; the program's floating-point rules must not depend on it.
        std::fenv_t saved;
        std::fegetenv(&saved);
        void* handle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::fesetenv(&saved);
        Module = reinterpret_cast<ModuleHandle>(handle);
    }
    return Module != 0;
}

void* GetModuleSymbolEx(ModuleHandle Module, const char* SymbolName, bool& Accu)
{
    void* result = nullptr;
    if (Module != 0)
        result = dlsym(reinterpret_cast<void*>(Module), SymbolName);
    if (result == nullptr)
        Accu = false;
    return result;
}

void UnloadSetupApi(EntryPoints& entryPoints)
{
    entryPoints = EntryPoints{};
}

}  // namespace device
