// The simulator's system calls on Windows.
#include <windows.h>

#include <aclapi.h>

#include <vector>

#include "sim/number_text.h"
#include "sim/platform.h"

namespace sim::platform {

namespace {

std::wstring Widen(std::string_view text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// The system's text for an error code, with the code.
std::string ErrorText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? Narrow(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message + (message.empty() ? "" : " ") + "(error " + WholeText(error) + ")";
}

HANDLE Handle(File file) { return reinterpret_cast<HANDLE>(file); }

File FromHandle(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(handle); }

// C:\..., \\server\share\... or \\?\...: not relative to any current folder.
bool IsAbsolute(std::wstring_view path)
{
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return true;
    return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

bool SameIdentity(HANDLE handle, const FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return info.dwVolumeSerialNumber == identity.volume && index == identity.index;
}

// Whether the file's owner is this user: the user of the process's token,
// or the token's default owner for new objects (the Administrators group
// for an elevated administrator).
bool OwnedByUs(HANDLE file)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool ours = false;
    HANDLE token = nullptr;
    if (owner != nullptr && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
            DWORD size = 0;
            GetTokenInformation(token, kind, nullptr, 0, &size);
            std::vector<unsigned char> buffer(size);
            if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size))
                continue;
            // TOKEN_USER and TOKEN_OWNER both start with the SID's address.
            const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                               : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
            if (EqualSid(owner, sid))
                ours = true;
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return ours;
}

}  // namespace

void WriteStderr(std::string_view text)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Environment(const char* name)
{
    const std::wstring wideName = Widen(name);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(length < size ? length : 0);
    return Narrow(value);
}

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

File OpenLog(const std::string& path, std::string& why)
{
    // Append access only: every write goes to the end, in one piece.
    const HANDLE file =
        CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        why = ErrorText(GetLastError());
    return FromHandle(file);
}

void Append(File file, std::string_view text)
{
    DWORD written = 0;
    WriteFile(Handle(file), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// quellvanz-sim in %LOCALAPPDATA% (the user's own, not roaming), or in the
// user's temporary folder when that variable is missing or relative.
bool ControlFolder(std::string& folder, std::string& why)
{
    std::wstring base = Widen(Environment("LOCALAPPDATA"));
    if (!IsAbsolute(base)) {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        base.assign(temp, length);
    }
    while (!base.empty() && (base.back() == L'\\' || base.back() == L'/'))
        base.pop_back();
    if (!IsAbsolute(base + L"\\")) {
        why = "no folder of this user for the control file";
        return false;
    }
    const std::wstring path = base + L"\\quellvanz-sim";
    folder = Narrow(path);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        why = folder + ": " + ErrorText(GetLastError());
        return false;
    }
    // A real folder: no junction or link that leads somewhere else.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        why = folder + " is not a plain folder";
        return false;
    }
    return true;
}

std::string JoinPath(const std::string& folder, std::string_view name) { return folder + "\\" + std::string(name); }

File CreateControlFile(const std::string& path, FileIdentity& identity, std::string& why)
{
    // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction in our place
    // is opened itself, never followed, and then refused below. Others may
    // append (scripts/simctl.cmd) and read while we hold it, but not delete
    // it: that is how simctl.cmd tells a running simulator's file from one
    // that a crashed simulator left behind.
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = path + ": " + ErrorText(GetLastError());
        return kNoFile;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool plain = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                       (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                       info.nNumberOfLinks == 1;
    if (!plain || !OwnedByUs(file)) {
        CloseHandle(file);
        why = path + " is not a plain file of this user";
        return kNoFile;
    }
    // Start empty, whatever an earlier run left behind.
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        why = path + ": " + ErrorText(GetLastError());
        CloseHandle(file);
        return kNoFile;
    }
    identity = FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    // Kept open for reading only: a writer that shares no write access with
    // others (cmd's >> does not) can then still append.
    const HANDLE reader = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    CloseHandle(file);
    if (reader == INVALID_HANDLE_VALUE || !SameIdentity(reader, identity)) {
        why = path + ": changed while it was opened";
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
        return kNoFile;
    }
    return FromHandle(reader);
}

bool FileSize(File file, std::uint64_t& size)
{
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(Handle(file), &value))
        return false;
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

long long ReadAt(File file, std::uint64_t offset, char* buffer, std::size_t size)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!ReadFile(Handle(file), buffer, static_cast<DWORD>(size), &read, &at))
        return -1;
    return read;
}

void CloseAndRemove(File control, const std::string& path, const FileIdentity& identity)
{
    // Our handle shares no delete access (see CreateControlFile), so it goes
    // first; then the path is opened again and checked to be the same file.
    Close(control);
    const HANDLE file = CreateFileW(Widen(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (SameIdentity(file, identity)) {
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
    }
    CloseHandle(file);
}

void Close(File file)
{
    if (file != kNoFile)
        CloseHandle(Handle(file));
}

}  // namespace sim::platform
