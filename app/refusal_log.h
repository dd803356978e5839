// The log of refused device libraries: a small text file that whoever
// installs a library can read when the program only said "wurde nicht
// gefunden!" or nothing at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace app {

// Lines kept in the log; older ones are dropped.
inline constexpr std::size_t kRefusalLogLines = 100;

// Appends `line` to the log `file` as one line (a line break inside it
// becomes a blank) and keeps only the last kRefusalLogLines lines. Creates
// the file's folder when it is missing. Never throws and never reports: a
// log that cannot be read or written is left as it is.
void AppendLogLine(const std::filesystem::path& file, std::string line) noexcept;

}  // namespace app
