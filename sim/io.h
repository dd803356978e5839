// The simulator's contact with the outside: warnings on standard error, the
// call log, and the live control file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/platform.h"

namespace sim {

// Writes "quellvanz-sim: <message>" as one line to standard error, in one
// write so that it does not interleave with the program's own output.
void Warn(std::string_view message);

// The call log named by QUELLVANZ_SIM_LOG: lines appended with one write
// each, so they are on disk as soon as the call returns.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() { Close(); }

    // Opens `path` for appending; an empty path means no log.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != platform::kNoFile; }
    // Appends "<seconds> <text>", seconds with three decimals.
    void Line(double seconds, std::string_view text);

private:
    platform::File file_ = platform::kNoFile;
};

// Path of this process's live control file, quellvanz-sim-<process id>.ctl
// in the user's own folder: on Linux $XDG_RUNTIME_DIR, or, when that
// variable is unset or not an absolute path, /tmp/quellvanz-<uid>/ (created
// with mode 0700 and checked to be ours); on Windows
// %LOCALAPPDATA%\quellvanz-sim\ (or the user's temporary folder when
// LOCALAPPDATA is not set). One file per process: two simulators, in two
// programs, never share or remove each other's file. Returns false with a
// reason when no safe folder is there.
bool ControlPath(std::string& path, std::string& why);

// The live control file: a plain file of ours that other processes append
// command lines to (scripts/simctl does). The simulator keeps the file open
// and reads what has been added since its last look, never waiting.
class ControlFile {
public:
    static constexpr double kPollSeconds = 0.1;

    ControlFile() = default;
    ControlFile(const ControlFile&) = delete;
    ControlFile& operator=(const ControlFile&) = delete;
    ~ControlFile() { Close(); }

    // Creates (or empties) the control file. Refuses a symbolic link (on
    // Windows any reparse point), anything that is not a plain file, a file
    // with more than one name and a file of another user; then returns false
    // with the reason.
    bool Open(std::string& why);
    // Closes the file and removes it if the path still names it.
    void Close();
    bool IsOpen() const { return file_ != platform::kNoFile; }
    const std::string& Path() const { return path_; }

    // At most every kPollSeconds: the complete lines appended since the last
    // look. An over-long line without end is dropped with a warning.
    std::vector<std::string> Poll(double now);

private:
    platform::File file_ = platform::kNoFile;
    std::string path_;
    std::uint64_t offset_ = 0;
    double lastPoll_ = -1e300;
    platform::FileIdentity identity_;
};

}  // namespace sim
