// The loader on Windows: LoadLibraryExW and GetProcAddress.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/wide_text.h"
#include "device/loader.h"
#include "device/module_path_win32.h"

namespace device {

std::wstring ModulePath(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

namespace {

// The system's text for an error code, in the user's language, with the code.
std::string SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? common::Utf8(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message + (message.empty() ? "" : " ") + "(error " + std::to_string(error) + ")";
}

// The safe search, tried first: the program's own folder, System32 (SysWOW64
// for a 32-bit program on 64-bit Windows, by the system's redirection) and
// folders added with AddDllDirectory; also for the DLLs that the library
// itself loads. Never the current directory, whatever the process's DLL
// directory setting, and not the folders of PATH.
constexpr DWORD kSafeSearch =
    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS;

// No box of the system's own while the library loads: neither for a missing
// file or drive nor "Bad Image" for a damaged one (which would also hang
// quellvanz-check's child until its time limit). Added to the caller's mode,
// which comes back afterwards.
constexpr UINT kLoadErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

#ifdef _WIN64
constexpr const char* kBits = "64";
constexpr const char* kOtherBits = "32";
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr WORD kOtherMachine = IMAGE_FILE_MACHINE_I386;
#else
constexpr const char* kBits = "32";
constexpr const char* kOtherBits = "64";
constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_I386;
constexpr WORD kOtherMachine = IMAGE_FILE_MACHINE_AMD64;
#endif

std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t end = path.find_last_of(L"\\/");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end);
}

std::wstring SystemFolder(UINT(WINAPI* get)(LPWSTR, UINT))
{
    wchar_t folder[MAX_PATH];
    const UINT n = get(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(folder, n) : std::wstring();
}

// A folder named from a drive's root or a share; anything else (".", "sub",
// "\\bin", "C:bin") names a place relative to the current directory.
bool IsAbsoluteFolder(const std::wstring& folder)
{
    const bool drive = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    const bool share = folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') && folder[0] == folder[1];
    return drive || share;
}

// The classic search's folders, in its order, with the current directory
// taken out: the program's folder, System32, the 16-bit System folder, the
// Windows folder, then the absolute folders of PATH. A relative PATH entry
// would name the current directory or a folder below it, so it is left out
// too. (The first two are the safe search's: they count here when the
// system rejected the safe search's flags.)
std::vector<std::wstring> ClassicFolders()
{
    const std::wstring windows = SystemFolder(GetWindowsDirectoryW);
    std::vector<std::wstring> folders = {FolderOf(ModulePath(nullptr)), SystemFolder(GetSystemDirectoryW),
                                         windows.empty() ? std::wstring() : windows + L"\\System", windows};
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find(L';', at), path.size());
        std::wstring entry = path.substr(at, end - at);
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        if (IsAbsoluteFolder(entry))
            folders.push_back(entry);
        at = end + 1;
    }
    std::erase_if(folders, [](const std::wstring& folder) { return folder.empty(); });
    return folders;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name)
{
    return folder.back() == L'\\' || folder.back() == L'/' ? folder + name : folder + L'\\' + name;
}

// The first of `folders` that holds `name`, as the file there; empty when
// none does.
std::wstring FirstFile(const std::vector<std::wstring>& folders, const std::wstring& name)
{
    for (const std::wstring& folder : folders) {
        if (const std::wstring file = InFolder(folder, name); IsFile(file))
            return file;
    }
    return {};
}

// The machine a file is built for, from its PE header; 0 when it is no PE
// image at all.
WORD MachineOf(const std::wstring& file)
{
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    const auto read = [&](LONG at, void* into, DWORD size) {
        DWORD got = 0;
        return SetFilePointer(h, at, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
               ReadFile(h, into, size, &got, nullptr) && got == size;
    };
    IMAGE_DOS_HEADER dos{};
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    const bool pe = read(0, &dos, sizeof dos) && dos.e_magic == IMAGE_DOS_SIGNATURE && dos.e_lfanew > 0 &&
                    read(dos.e_lfanew, &signature, sizeof signature) && signature == IMAGE_NT_SIGNATURE &&
                    read(dos.e_lfanew + 4, &header, sizeof header);
    CloseHandle(h);
    return pe ? header.Machine : 0;
}

std::string Quoted(const std::wstring& file) { return "\"" + common::Utf8(file) + "\""; }

// Why the load failed, for the two errors whose system texts mislead: 193
// says "is not a valid Win32 application" with a literal "%1", and 126 for a
// file that is there means that a library it needs is missing. `file` is
// the file the search found, empty when it found none.
std::string Reason(DWORD error, const std::wstring& file)
{
    const std::string code = " (Fehler " + std::to_string(error) + ")";
    if (error == ERROR_BAD_EXE_FORMAT) {
        const std::string rule =
            std::string("ein ") + kBits + "-Bit-Programm braucht eine " + kBits + "-Bit-Bibliothek";
        if (file.empty())
            return "Die Bibliothek passt nicht zum Programm: " + rule + code;
        const WORD machine = MachineOf(file);
        if (machine == 0)
            return Quoted(file) + " ist keine Bibliothek für Windows" + code;
        if (machine == kOtherMachine)
            return Quoted(file) + " ist eine " + kOtherBits + "-Bit-Bibliothek: " + rule + code;
        if (machine != kOwnMachine)
            return Quoted(file) + " ist für einen anderen Prozessor gebaut: " + rule + code;
        return Quoted(file) + " ist beschädigt oder keine gültige Bibliothek" + code;
    }
    if (error == ERROR_MOD_NOT_FOUND && !file.empty())
        return "Eine Bibliothek, die " + Quoted(file) + " braucht, fehlt" + code;
    return SystemMessage(error);
}

// Tells a debugger (or DebugView) where the library came from, at every
// start: which copy runs is otherwise hard to see when there are several.
void SayWhereFrom(const std::string& FileName, HMODULE module, bool classic)
{
    const std::wstring line = common::Wide(ProgramName() + ": " + FileName + " loaded from ") +
                              FolderOf(ModulePath(module)) + (classic ? L" (found by the classic search)\n" : L"\n");
    OutputDebugStringW(line.c_str());
}

}  // namespace

ModuleHandle OpenLibrary(const std::string& FileName, std::string& why, std::string& from)
{
    const std::wstring name = common::Wide(FileName);
    const UINT callerMode = GetErrorMode();
    SetErrorMode(callerMode | kLoadErrorMode);
    HMODULE module = LoadLibraryExW(name.c_str(), nullptr, kSafeSearch);
    DWORD error = module == nullptr ? GetLastError() : ERROR_SUCCESS;
    // A name with a folder (quellvanz-check given a path) is that file and
    // nothing else.
    const bool bare = name.find_first_of(L"\\/:") == std::wstring::npos;
    // The file the safe search would take, if there is one: with it there,
    // 126 means a library it needs is missing, not the file itself.
    std::wstring file;
    if (module == nullptr)
        file = bare ? FirstFile({FolderOf(ModulePath(nullptr)), SystemFolder(GetSystemDirectoryW)}, name)
                    : (IsFile(name) ? name : std::wstring());
    bool classic = false;
    // Where the maker's installer may have put its library (the Windows
    // folder, a folder on PATH), the program it came with found it: when the
    // safe search finds nothing, or the system rejects its flags (Windows 7
    // without KB2533623), the classic search, without the current directory.
    const bool notFound = error == ERROR_MOD_NOT_FOUND && file.empty();
    if (bare && (notFound || error == ERROR_INVALID_PARAMETER)) {
        // Also for the DLLs the library loads, now and later.
        SetDllDirectoryW(L"");
        file = FirstFile(ClassicFolders(), name);
        if (!file.empty()) {
            classic = true;
            module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            error = module == nullptr ? GetLastError() : ERROR_SUCCESS;
        }
    }
    SetErrorMode(callerMode);
    if (module == nullptr) {
        why = Reason(error, file);
        return 0;
    }
    from = common::Utf8(FolderOf(ModulePath(module)));
    SayWhereFrom(FileName, module, classic);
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
