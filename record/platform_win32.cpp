// The recorder's system calls on Windows.
#include <windows.h>

#include <cstdio>

#include "common/wide_text.h"
#include "device/module_path_win32.h"
#include "record/platform.h"

namespace record::platform {

std::string OwnPath()
{
    HMODULE own = nullptr;
    // The address of a function in this library identifies the module. UNCHANGED_REFCOUNT takes no
    // reference to it, so there is nothing to release afterwards.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnPath), &own))
        return {};
    return common::Utf8(device::ModulePath(own));
}

std::string HostProgramPath() { return common::Utf8(device::ModulePath(nullptr)); }

std::optional<std::string> Environment(const char* name)
{
    const std::wstring wide = common::Wide(name);
    // A size of 0 can mean an empty variable as well as a missing one, and only the error code
    // tells them apart. It is cleared first so that an older error is not mistaken for this
    // call's.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>(std::string());
    std::wstring value(size, L'\0');
    // The first call counts the terminating zero, the second does not: for "abc" they return 4 and
    // 3, and the resize drops the zero.
    value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
    return common::Utf8(value);
}

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(common::Wide(utf8)); }

std::string Utf8Of(const std::filesystem::path& path) { return common::Utf8(path.wstring()); }

void Say(std::string_view text)
{
    std::string line = "quellvanz-record: ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    OutputDebugStringW(common::Wide(line).c_str());
}

}  // namespace record::platform
