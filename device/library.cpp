#include "device/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cfenv>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace device {

namespace {

namespace fs = std::filesystem;

// The folders of LD_LIBRARY_PATH, as the loader reads them: separated by
// colons or semicolons, an empty entry meaning the current directory.
std::vector<std::string> LibraryPathEntries()
{
    std::vector<std::string> entries;
    const char* value = std::getenv("LD_LIBRARY_PATH");
    if (value == nullptr)
        return entries;
    std::string_view rest = value;
    for (;;) {
        const std::size_t end = rest.find_first_of(":;");
        entries.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return entries;
}

// The program's own folder: where RUNPATH $ORIGIN points.
fs::path ProgramFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program.parent_path();
}

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Where a bare library name is loaded from. The loader's own search would
// also look in the current directory wherever LD_LIBRARY_PATH has an empty
// or relative entry, and so run whatever lies in the folder the program was
// started from. So the absolute entries and the program's folder are
// searched here, by full path; the loader's search (its cache and the
// system's folders) is used only when no relative entry holds the file.
// Returns an empty text when the library is to be treated as missing.
std::string LocateLibrary(const std::string& FileName)
{
    if (FileName.find('/') != std::string::npos)
        return FileName;
    bool heldByRelativeEntry = false;
    for (const std::string& entry : LibraryPathEntries()) {
        const fs::path folder = entry;
        if (folder.is_absolute()) {
            if (IsFile(folder / FileName))
                return folder / FileName;
        } else if (IsFile(folder / FileName)) {
            heldByRelativeEntry = true;
        }
    }
    const fs::path own = ProgramFolder() / FileName;
    if (!ProgramFolder().empty() && IsFile(own))
        return own;
    return heldByRelativeEntry ? std::string() : FileName;
}

}  // namespace

bool LoadModule(ModuleHandle& Module, const std::string& FileName)
{
    if (Module == 0) {
        const std::string path = LocateLibrary(FileName);
        void* handle = nullptr;
        if (!path.empty()) {
            // A library's initialisation may change the FPU and SSE control
            // words; the program's floating-point rules must not depend on it.
            std::fenv_t saved;
            std::fegetenv(&saved);
            handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            std::fesetenv(&saved);
        }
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
