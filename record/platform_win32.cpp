// The recorder's system calls on Windows.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "common/wide_text.h"
#include "device/module_path_win32.h"
#include "record/platform.h"

namespace record::platform {

std::string OwnPath()
{
    HMODULE own = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnPath), &own))
        return {};
    return common::Utf8(device::ModulePath(own));
}

std::string HostProgramPath() { return common::Utf8(device::ModulePath(nullptr)); }

std::optional<std::string> Environment(const char* name)
{
    const std::wstring wide = common::Wide(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>(std::string());
    std::wstring value(size, L'\0');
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

std::string LibraryVersion(const std::filesystem::path& file)
{
    const std::wstring name = file.wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, data.data()))
        return {};
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation))
        return {};
    wchar_t key[64];
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translations[0].language,
                  translations[0].codePage);
    wchar_t* version = nullptr;
    if (!VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&version), &length) || length == 0)
        return {};
    std::wstring text(version, length);
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return common::Utf8(text);
}

std::string HostName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size))
        return {};
    return common::Utf8(std::wstring_view(name, size));
}

}  // namespace record::platform
