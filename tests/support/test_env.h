// Small portable helpers for tests: environment variables, a private
// temporary folder, the process id.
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
#include <random>
#include <stdexcept>
#include <string>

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
    static std::mt19937_64 random(static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()) ^ ProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto dir = std::filesystem::temp_directory_path() /
                         (prefix + "." + std::to_string(ProcessId()) + "." + std::to_string(random() % 1000000));
        if (std::filesystem::create_directory(dir))
            return dir;
    }
    throw std::runtime_error("no temporary folder");
}

}  // namespace velmorix_test
