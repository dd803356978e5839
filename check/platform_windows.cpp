// Windows: the child is this program started again with a hidden first
// argument and an inherited pipe; a crash in the child ends it with the
// exception code as its exit status, which the parent names.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "check/platform.h"
#include "check/probe.h"
#include "check/report.h"
#include "common/wide_text.h"

namespace check {

namespace {

// The hidden first argument of the child, followed by the pipe's handle.
constexpr const char* kChildFlag = "--child-pipe";
// The bound on the child's start, until its first report: a new process,
// which a loaded machine, a virus scanner or an emulator can make take many
// seconds before any code of the library runs.
constexpr std::chrono::seconds kStartLimit{120};

// One argument as CommandLineToArgvW reads it back: in quotes, with the
// backslashes before a quote (and before the closing quote) doubled.
std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring ProgramPath()
{
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path;
}

// The names of the exception codes a crashing library is likely to end with.
struct ExceptionName {
    DWORD code;
    const char* name;
};
constexpr ExceptionName kExceptionNames[] = {
    {0xC0000005, "access violation"},
    {0xC000001D, "illegal instruction"},
    {0xC0000025, "noncontinuable exception"},
    {0xC000008C, "array bounds exceeded"},
    {0xC000008E, "floating-point division by zero"},
    {0xC0000090, "floating-point invalid operation"},
    {0xC0000091, "floating-point overflow"},
    {0xC0000094, "integer division by zero"},
    {0xC0000096, "privileged instruction"},
    {0xC00000FD, "stack overflow"},
    {0xC0000374, "heap corruption"},
    {0xC0000409, "stack buffer overrun"},
    {0xE06D7363, "C++ exception"},
};

std::string EndText(DWORD code)
{
    if (code < 0xC0000000)
        return "exit status " + std::to_string(code);
    char text[64];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    for (const ExceptionName& e : kExceptionNames) {
        if (e.code == code)
            return std::string(text) + " (" + e.name + ")";
    }
    return text;
}

// An exception that nothing in the library caught ends the child at once
// with its code, without a debugger or an error box.
LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* exception)
{
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The watch's window: message-only, never shown; the message it waits for.
constexpr const wchar_t* kWatchClass = L"quellvanz-check message watch";
constexpr UINT kWatchMessage = WM_APP + 0x51;

LRESULT CALLBACK WatchWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kWatchMessage) {
        if (auto* handled = reinterpret_cast<bool*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            *handled = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void WriteAll(HANDLE pipe, const std::string& text)
{
    DWORD written = 0;
    WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(common::Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

void PrepareOutput() { SetConsoleOutputCP(CP_UTF8); }

std::string LoadedModulePath(device::ModuleHandle module)
{
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(reinterpret_cast<HMODULE>(module), path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size())
        return "";
    path.resize(n);
    return common::Utf8(path);
}

ChildEnd RunIsolated(const Options& options, const std::vector<std::string>& arguments, const LineSink& onLine)
{
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 20))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreatePipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    const std::wstring program = ProgramPath();
    std::wstring command = Quoted(program) + L" " + common::Wide(kChildFlag) + L" " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(writeEnd));
    for (std::size_t i = 1; i < arguments.size(); ++i)
        command += L" " + Quoted(common::Wide(arguments[i]));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child)) {
        const DWORD error = GetLastError();
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        throw std::system_error(static_cast<int>(error), std::system_category(), "CreateProcess");
    }
    CloseHandle(writeEnd);
    CloseHandle(child.hThread);

    using Clock = std::chrono::steady_clock;
    // The limit is one call's: it counts from the child's first report (just
    // before it loads the library) on; its start has a bound of its own.
    const auto timeout = std::chrono::milliseconds(std::lround(options.timeoutSeconds * 1000));
    const auto startLimit = std::max<std::chrono::milliseconds>(timeout, kStartLimit);
    bool heard = false;
    Clock::time_point lastHeard = Clock::now();
    bool timedOut = false;
    std::string pending;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
            break;  // the child has gone and everything it wrote is read
        if (available > 0) {
            char chunk[65536];
            DWORD n = 0;
            if (!ReadFile(readEnd, chunk, available < sizeof chunk ? available : sizeof chunk, &n, nullptr))
                break;
            pending.append(chunk, n);
            std::size_t start = 0;
            for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
                onLine(pending.substr(start, end - start));
            pending.erase(0, start);
            lastHeard = Clock::now();
            heard = true;
            continue;
        }
        if (Clock::now() - lastHeard > (heard ? timeout : startLimit)) {
            if (WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT) {
                timedOut = true;
                TerminateProcess(child.hProcess, 1);
            }
            break;
        }
        WaitForSingleObject(child.hProcess, 5);  // a short rest, cut short when the child ends
    }
    CloseHandle(readEnd);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);

    ChildEnd end;
    end.normal = code == 0 && !timedOut;
    end.timedOut = timedOut;
    end.text = EndText(code);
    return end;
}

MessageWatch::MessageWatch()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WatchWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWatchClass;
    RegisterClassW(&windowClass);  // fails harmlessly when a watch before this one registered it
    HWND window =
        CreateWindowExW(0, kWatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&handled_));
    window_ = window;
}

MessageWatch::~MessageWatch() { DestroyWindow(static_cast<HWND>(window_)); }

void MessageWatch::Arm()
{
    handled_ = false;
    PostMessageW(static_cast<HWND>(window_), kWatchMessage, 0, 0);
}

bool MessageWatch::Dispatched()
{
    MSG waiting;
    while (PeekMessageW(&waiting, static_cast<HWND>(window_), kWatchMessage, kWatchMessage, PM_REMOVE)) {
    }
    return handled_;
}

std::optional<int> RunAsChild(const std::vector<std::string>& arguments)
{
    if (arguments.size() < 3 || arguments[1] != kChildFlag)
        return std::nullopt;
    const auto pipe =
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(arguments[2].c_str(), nullptr, 10)));
    std::vector<std::string> rest{arguments[0]};
    rest.insert(rest.end(), arguments.begin() + 3, arguments.end());
    std::string error;
    const std::optional<Options> options = ParseOptions(rest, error);
    if (!options)
        return kNotLoaded;

    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndWithExceptionCode);
    // Whatever the library prints goes to standard error, never into the report.
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    _dup2(_fileno(stderr), _fileno(stdout));

    Probe(*options, [pipe](const std::string& line) { WriteAll(pipe, line + "\n"); });
    // Returns to end as a program ends, so that the library's own clean-up runs too.
    return 0;
}

}  // namespace check
