// library_search_test loaded|missing [PATH]: loads "quellvanz.dll" by its
// bare name as the program does and checks whether it was loaded, and
// whether the library's own code ran (its marker file), against the
// expectation. ctest runs it from several working directories and library
// paths: on Linux through LD_LIBRARY_PATH in the environment; on Windows the
// test sets PATH to the second argument itself (wine builds the Windows
// PATH of a process from its own settings, not from the caller's).
// A loaded library must come from the folder expected: the program's own,
// or with a PATH given, the last entry of it. On Windows it also checks that
// the library was loaded under the caller's error mode with
// SEM_FAILCRITICALERRORS and SEM_NOOPENFILEERRORBOX added, and that the
// caller's own mode came back.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/library.h"

// Where a loaded library is to come from: the last entry of the search path
// given, else the program's own folder.
std::string ExpectedFolder(const char* windowsPath)
{
#ifdef _WIN32
    if (windowsPath != nullptr) {
        const std::string path = windowsPath;
        return path.substr(path.find_last_of(';') + 1);
    }
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    return std::filesystem::path(program).parent_path().string();
#else
    (void)windowsPath;
    if (const char* path = std::getenv("LD_LIBRARY_PATH"); path != nullptr && *path != '\0') {
        const std::string entries = path;
        return entries.substr(entries.find_last_of(":;") + 1);
    }
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
#endif
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: library_search_test loaded|missing [PATH]\n");
        return 2;
    }
    const std::string expect = argv[1];
#ifdef _WIN32
    if (argc == 3)
        SetEnvironmentVariableA("PATH", argv[2]);
#endif
    const char* marker = std::getenv("VELMORIX_MARKER");
    if (marker == nullptr)
        return 2;
    std::filesystem::remove(marker);

#ifdef _WIN32
    // A mode of the caller's own that the load must keep.
    const UINT ownMode = SEM_NOGPFAULTERRORBOX;
    SetErrorMode(ownMode);
#endif
    device::ModuleHandle handle = 0;
    const device::LoadResult load = device::LoadModule(handle, "quellvanz.dll");
    const bool ran = std::filesystem::exists(marker);
    std::printf("loaded=%d library code ran=%d (expected %s) from \"%s\"\n", load.loaded, ran, expect.c_str(),
                load.from.c_str());
    bool ok = expect == "loaded" ? load.loaded && ran : !load.loaded && !ran;
    if (load.loaded) {
        std::string folder = ExpectedFolder(argc == 3 ? argv[2] : nullptr);
        std::error_code error;
        if (!std::filesystem::equivalent(load.from, folder, error)) {
            std::printf("expected from \"%s\"\n", folder.c_str());
            ok = false;
        }
    }
#ifdef _WIN32
    unsigned modeAtLoad = 0;
    if (ran)
        std::ifstream(marker) >> modeAtLoad;
    std::printf("error mode during the load %#x, afterwards %#x\n", modeAtLoad, GetErrorMode());
    if (ran && modeAtLoad != (ownMode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX))
        ok = false;
    if (GetErrorMode() != ownMode)
        ok = false;
#endif
    std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
