// What the simulator needs of the operating system, one implementation per
// platform: platform_posix.cpp (file descriptors) and platform_win32.cpp
// (Win32 file handles). Paths are UTF-8 texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim::platform {

// An open file: a descriptor on POSIX, a HANDLE on Windows.
using File = std::intptr_t;
inline constexpr File kNoFile = -1;

// Which file an open file is, so that a path can be checked to still name it.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
};

// Writes the text to standard error in one write.
void WriteStderr(std::string_view text);

// The value of an environment variable as UTF-8; empty when unset.
std::string Environment(const char* name);

std::uint64_t ProcessId();

// Opens (creates) a file for appending whole lines; kNoFile with the reason.
File OpenLog(const std::string& path, std::string& why);
// Appends the text in one write (an atomic append).
void Append(File file, std::string_view text);

// The user's own folder for control files, created if need be and checked
// to be a real folder that only this user reaches. False with the reason.
bool ControlFolder(std::string& folder, std::string& why);
// Joins a folder and a file name with the platform's separator.
std::string JoinPath(const std::string& folder, std::string_view name);

// Creates the control file, or empties one that is there, and opens it for
// reading. Refuses a symbolic link (or other reparse point), anything that is
// not a plain file, a file with more than one name and a file of another
// user: kNoFile with the reason. Never follows a link and never waits.
File CreateControlFile(const std::string& path, FileIdentity& identity, std::string& why);

// The current size of an open file; false when it cannot be read.
bool FileSize(File file, std::uint64_t& size);
// Reads up to `size` bytes at `offset` without moving anything; the count
// read, or -1.
long long ReadAt(File file, std::uint64_t offset, char* buffer, std::size_t size);

// Closes the control file and removes it if `path` still names the file
// with this identity (not something put in its place meanwhile).
void CloseAndRemove(File file, const std::string& path, const FileIdentity& identity);

void Close(File file);

}  // namespace sim::platform
