// Small portable helpers for tests: environment variables, a private
// temporary folder, the process id, a text file's lines.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <unistd.h>

#include <cstdlib>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmorix_test {

// Sets the variable for this process and the programs and libraries it runs
// (on Windows both the C library's copy and the system's).
inline void SetEnv(const std::string& name, const std::string& value)
{
#ifdef _WIN32
    _putenv((name + "=" + value).c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

// The variable's value; empty when unset.
inline std::string GetEnv(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? value : "";
}

inline void UnsetEnv(const std::string& name)
{
#ifdef _WIN32
    _putenv((name + "=").c_str());
#else
    unsetenv(name.c_str());
#endif
}

inline std::uint64_t ProcessId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<std::uint64_t>(getpid());
#endif
}

// A new, empty folder of this process under the system's temporary folder.
inline std::filesystem::path MakeTempDir(const std::string& prefix)
{
    static std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ ProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto dir = std::filesystem::temp_directory_path() /
                         (prefix + "." + std::to_string(ProcessId()) + "." + std::to_string(random() % 1000000));
        if (std::filesystem::create_directory(dir))
            return dir;
    }
    throw std::runtime_error("no temporary folder");
}

// A folder of MakeTempDir, removed with all it holds when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) : path_(MakeTempDir(prefix)) {}
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The lines of a text file without their ends (LF or CR LF); none when the
// file cannot be read.
inline std::vector<std::string> FileLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace velmorix_test
