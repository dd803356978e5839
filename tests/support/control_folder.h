// Where the device simulator keeps its control file, as each platform's
// user folders put it: on Linux in $XDG_RUNTIME_DIR, or in /tmp/quellvanz-<uid>
// when that is not set; on Windows in %LOCALAPPDATA%\quellvanz-sim, or in the
// user's temporary folder's quellvanz-sim when LOCALAPPDATA is not set.
#pragma once

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "tests/support/test_env.h"

namespace velmorix_test {

// The variable that names the user's folder for the control file.
#ifdef _WIN32
inline constexpr const char* kControlFolderVariable = "LOCALAPPDATA";
#else
inline constexpr const char* kControlFolderVariable = "XDG_RUNTIME_DIR";
#endif

// The control file of this process's simulator, with kControlFolderVariable
// set to `base`.
inline std::filesystem::path ControlFileIn(const std::filesystem::path& base)
{
    const std::string name = "quellvanz-sim-" + std::to_string(ProcessId()) + ".ctl";
#ifdef _WIN32
    return base / "quellvanz-sim" / name;
#else
    return base / name;
#endif
}

// The folder the simulator falls back on while kControlFolderVariable is not
// set, in the form kControlFolderVariable would name it. On Windows that is
// the user's temporary folder, which this object points at a folder of the
// test's own, `own`, while it lives (TMP and TEMP); on Linux it is
// /tmp/quellvanz-<uid>, which no variable moves.
class FallbackControlFolder {
public:
    explicit FallbackControlFolder([[maybe_unused]] const std::filesystem::path& own)
    {
#ifdef _WIN32
        std::filesystem::create_directory(own);
        SetEnv("TMP", own.string());
        SetEnv("TEMP", own.string());
        path_ = own;
#else
        path_ = "/tmp/quellvanz-" + std::to_string(geteuid());
#endif
    }
    ~FallbackControlFolder()
    {
#ifdef _WIN32
        SetEnv("TMP", savedTmp_);
        SetEnv("TEMP", savedTemp_);
#endif
    }
    FallbackControlFolder(const FallbackControlFolder&) = delete;
    FallbackControlFolder& operator=(const FallbackControlFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
#ifdef _WIN32
    std::string savedTmp_ = GetEnv("TMP");
    std::string savedTemp_ = GetEnv("TEMP");
#endif
    std::filesystem::path path_;
};

}  // namespace velmorix_test
