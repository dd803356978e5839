// library_search_test loaded|missing: loads "quellvanz.dll" by its bare name
// as the program does and checks whether it was loaded, and whether the
// library's own code ran (its marker file), against the expectation. ctest
// runs it from several working directories and library paths.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/library.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: library_search_test loaded|missing\n");
        return 2;
    }
    const std::string expect = argv[1];
    const char* marker = std::getenv("VELMORIX_MARKER");
    if (marker == nullptr)
        return 2;
    std::filesystem::remove(marker);

    device::ModuleHandle handle = 0;
    const bool loaded = device::LoadModule(handle, "quellvanz.dll");
    const bool ran = std::filesystem::exists(marker);
    std::printf("loaded=%d library code ran=%d (expected %s)\n", loaded, ran, expect.c_str());
    const bool ok = expect == "loaded" ? loaded && ran : !loaded && !ran;
    std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
