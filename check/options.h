// The command line of quellvanz-check.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace check {

// A million calls, one every 10 ms, take close to three hours.
inline constexpr long kMostCalls = 1'000'000;

struct Options {
    std::string library;         // as given; empty: device::kLibraryName, found as the program finds it
    long calls = 1000;           // sensorwert calls, one every poll interval
    int reference = 0;           // display channel whose reference search to start; 0: none
    double timeoutSeconds = 10;  // the longest one call may take before the check ends it
    bool json = false;
    bool help = false;
};

inline constexpr const char* kUsage =
    "usage: quellvanz-check [--calls N] [--reference N] [--timeout SECONDS] [--json] [LIBRARY]\n"
    "\n"
    "Checks a device library against what velmorix-demo relies on: loads it as the\n"
    "program does, calls install once, sensorwert every 10 ms, and USBClose once\n"
    "and last, and prints one line per check with its verdict and the figure behind it.\n"
    "Without LIBRARY it checks the quellvanz.dll that velmorix-demo would load.\n"
    "\n"
    "  --calls N          number of sensorwert calls (default 1000)\n"
    "  --reference N      also start the reference search of channel N (1 to 8) and\n"
    "                     follow its status for up to 20 s\n"
    "  --timeout SECONDS  how long one call may take before the check ends it (default 10)\n"
    "  --json             print the verdicts as JSON instead of a table\n"
    "\n"
    "Exit status: 0 every check passed, 1 a check failed, 2 the library could not be\n"
    "loaded or the command line is wrong.\n";

// The file to load: device::kLibraryName, which the program's binding looks for as
// the program does, or the library given, as an absolute path, so that it is
// loaded from exactly that file and never searched for by its name.
std::string LibraryToLoad(const Options& options);

// The options, or nullopt with a message in `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error);

}  // namespace check
