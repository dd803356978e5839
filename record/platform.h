// What the recorder needs of the operating system, one implementation per
// platform: platform_posix.cpp and platform_win32.cpp. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace record::platform {

// The recorder library's own file, found from the address of its code
// (dladdr, GetModuleHandleExW FROM_ADDRESS); empty when it cannot be told.
std::string OwnPath();

// The program that loaded the recorder.
std::string HostProgramPath();

// The environment variable's value, or nothing when it is not set.
std::optional<std::string> Environment(const char* name);

// The path named by a UTF-8 text (on Windows through UTF-16, not the ANSI
// code page).
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

// One line for whoever installs the recorder: "quellvanz-record: <text>" on
// standard error in one write, and on Windows also to the debugger's output
// (OutputDebugStringW: DebugView shows it where a window program has no
// console).
void Say(std::string_view text);

}  // namespace record::platform
