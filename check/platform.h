// What differs between POSIX and Windows: the command line, the loaded
// library's path and load error, and the child process that makes the
// library's calls so that a library which crashes or hangs cannot take the
// check down with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/options.h"
#include "device/library.h"

namespace check {

// The arguments as UTF-8 texts (on Windows read from the wide command line).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Lets a console show the UTF-8 output.
void PrepareOutput();

// The full path of a loaded library; empty when the platform cannot tell.
std::string LoadedModulePath(device::ModuleHandle module);

using LineSink = std::function<void(const std::string& line)>;

struct ChildEnd {
    bool normal = false;    // exit status 0
    bool timedOut = false;  // reported nothing for the timeout, so it was ended
    std::string text;     // "exit status 3", "signal 11 (Segmentation fault)",
                          // "exception 0xC0000005 (access violation)", ...
};

// Runs Probe in a child process and hands each line it reports to onLine as
// it arrives. A child that reports nothing for options.timeoutSeconds is
// ended. The child's standard output goes to standard error, so whatever the
// library prints never mixes with the report.
ChildEnd RunIsolated(const Options& options, const std::vector<std::string>& arguments,
                     const LineSink& onLine);

// On Windows the child is this program started again with a hidden first
// argument: when this process is that child, runs Probe and returns the exit
// status. Otherwise (always on POSIX, where the child is a fork) nullopt.
std::optional<int> RunAsChild(const std::vector<std::string>& arguments);

}  // namespace check
