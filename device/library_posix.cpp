// The loader on Linux and other POSIX systems: dlopen and dlsym.
#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "device/loader.h"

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

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// FileName in the program's own folder, where RUNPATH $ORIGIN points; empty
// when that folder is unknown. Only an absolute folder counts: an empty or
// relative one would name a file relative to the current directory.
fs::path OwnFolderCandidate(const std::string& FileName)
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute())
        return {};
    return program.parent_path() / FileName;
}

// Where a bare library name is loaded from. The loader's own search would
// also look in the current directory wherever LD_LIBRARY_PATH has an empty
// or relative entry, and so run whatever lies in the folder the program was
// started from. So the absolute entries and the program's folder are
// searched here, by full path; the loader's search (its cache and the
// system's folders) is used only when no relative entry holds the file.
// Returns an empty text, with the reason in `why`, when the library is to be
// treated as missing.
std::string LocateLibrary(const std::string& FileName, std::string& why)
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
    if (const fs::path own = OwnFolderCandidate(FileName); !own.empty() && IsFile(own))
        return own;
    if (heldByRelativeEntry) {
        why = "found only through an empty or relative LD_LIBRARY_PATH entry, which names the "
              "current directory; never loaded from there";
        return {};
    }
    return FileName;
}

}  // namespace

ModuleHandle OpenLibrary(const std::string& FileName, std::string& why, std::string& from)
{
    const std::string path = LocateLibrary(FileName, why);
    if (path.empty())
        return 0;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : "dlopen failed";
        return 0;
    }
    char origin[PATH_MAX] = {};
    if (dlinfo(handle, RTLD_DI_ORIGIN, origin) == 0)
        from = origin;
    return reinterpret_cast<ModuleHandle>(handle);
}

void* FindEntryPoint(ModuleHandle Module, const char* SymbolName, std::string& why)
{
    dlerror();  // forget any earlier error
    void* result = dlsym(reinterpret_cast<void*>(Module), SymbolName);
    if (result == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : "exported as null";
    }
    return result;
}

std::string ProgramName()
{
    return program_invocation_short_name;  // glibc: argv[0] without its folder
}

}  // namespace device
