// The loader on Windows: LoadLibraryExW and GetProcAddress.
#include <windows.h>

#include <string>

#include "common/wide_text.h"
#include "device/loader.h"

namespace device {

namespace {

// The system's text for an error code, in the user's language, with the code.
std::string SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? common::Utf8(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message + (message.empty() ? "" : " ") + "(error " + std::to_string(error) + ")";
}

// Where the library is looked for: the program's own folder, System32
// (SysWOW64 for a 32-bit program on 64-bit Windows, by the system's
// redirection) and folders added with AddDllDirectory; also for the DLLs
// that the library itself loads. Never the current directory, whatever the
// process's DLL directory setting, and not the folders of PATH, which may
// hold relative entries and folders that others can write to.
constexpr DWORD kSearch =
    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS;

}  // namespace

ModuleHandle OpenLibrary(const std::string& FileName, std::string& why)
{
    // No dialog of the system's own when the file or its drive is missing.
    const UINT previousMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    const HMODULE module = LoadLibraryExW(common::Wide(FileName).c_str(), nullptr, kSearch);
    const DWORD error = GetLastError();
    SetErrorMode(previousMode);
    if (module == nullptr)
        why = SystemMessage(error);
    return reinterpret_cast<ModuleHandle>(module);
}

void* FindEntryPoint(ModuleHandle Module, const char* SymbolName, std::string& why)
{
    const FARPROC address = GetProcAddress(reinterpret_cast<HMODULE>(Module), SymbolName);
    if (address == nullptr)
        why = SystemMessage(GetLastError());
    return reinterpret_cast<void*>(address);
}

std::string ProgramName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return "velmorix";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t folder = path.find_last_of(L"\\/");
    std::wstring name = folder == std::wstring::npos ? path : path.substr(folder + 1);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0)
        name.resize(dot);
    return common::Utf8(name);
}

}  // namespace device
