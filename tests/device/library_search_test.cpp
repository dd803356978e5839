// library_search_test loaded|missing [PATH]: loads "quellvanz.dll" by its
// bare name as the program does and checks whether it was loaded, and
// whether the library's own code ran (its marker file), against the
// expectation. ctest runs it from several working directories and library
// paths: on Linux through LD_LIBRARY_PATH in the environment; on Windows the
// test sets PATH to the second argument itself (wine builds the Windows
// PATH of a process from its own settings, not from the caller's).
// On Windows it also checks that the library was loaded under the error
// mode SEM_NOOPENFILEERRORBOX and that the program's own mode came back.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/library.h"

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
    const UINT ownMode = SEM_FAILCRITICALERRORS;
    SetErrorMode(ownMode);
#endif
    device::ModuleHandle handle = 0;
    const bool loaded = device::LoadModule(handle, "quellvanz.dll").loaded;
    const bool ran = std::filesystem::exists(marker);
    std::printf("loaded=%d library code ran=%d (expected %s)\n", loaded, ran, expect.c_str());
    bool ok = expect == "loaded" ? loaded && ran : !loaded && !ran;
#ifdef _WIN32
    unsigned modeAtLoad = 0;
    if (ran)
        std::ifstream(marker) >> modeAtLoad;
    std::printf("error mode during the load %#x, afterwards %#x\n", modeAtLoad, GetErrorMode());
    if (ran && modeAtLoad != SEM_NOOPENFILEERRORBOX)
        ok = false;
    if (GetErrorMode() != ownMode)
        ok = false;
#endif
    std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
