// What differs between POSIX and Windows: the command line, the loaded
// library's path and load error, the child process that makes the
// library's calls so that a library which crashes or hangs cannot take the
// check down with it, and the window messages a library may dispatch.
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
    std::string text;       // "exit status 3", "signal 11 (Segmentation fault)",
                            // "exception 0xC0000005 (access violation)", ...
};

// Runs Probe in a child process and hands each line it reports to onLine as
// it arrives. A child that reports nothing for options.timeoutSeconds is
// ended. The child's standard output goes to standard error, so whatever the
// library prints never mixes with the report.
ChildEnd RunIsolated(const Options& options, const std::vector<std::string>& arguments, const LineSink& onLine);

// Whether the calling thread has window messages that a library could
// dispatch inside a call: on Windows only.
#ifdef _WIN32
inline constexpr bool kWindowMessages = true;
#else
inline constexpr bool kWindowMessages = false;
#endif

// Tells whether a call dispatched the calling thread's window messages, as a
// library does that shows a box of its own or waits in a loop that pumps
// them: a message posted to a hidden window of this thread just before the
// call, and handled by the time the call returns, was dispatched inside it
// (the check itself dispatches none). Without kWindowMessages it sees none.
class MessageWatch {
public:
    MessageWatch();
    ~MessageWatch();
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;

    // Just before a call: posts the message.
    void Arm();
    // Just after it: whether the message was handled. Takes it off the queue
    // when it was not, so that none is left for a later call.
    bool Dispatched();

private:
    void* window_ = nullptr;
    bool handled_ = false;
};

// On Windows the child is this program started again with a hidden first
// argument: when this process is that child, runs Probe and returns the exit
// status. Otherwise (always on POSIX, where the child is a fork) nullopt.
std::optional<int> RunAsChild(const std::vector<std::string>& arguments);

}  // namespace check
