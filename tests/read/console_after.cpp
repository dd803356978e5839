// console_after PROGRAM [ARGS...]: runs PROGRAM in a console of its own
// whose output code page is 850 and whose output mode has no virtual
// terminal processing, and prints that console's code page and output mode
// before and after the run, and the program's exit status:
//   before 850 <mode>
//   after <code page> <mode>
//   status <status>

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    // The report goes where standard output went before the console.
    const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        AllocConsole();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode))
        return 3;
    SetConsoleOutputCP(850);
    SetConsoleMode(out, mode & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING));
    GetConsoleMode(out, &mode);
    std::string text = "before " + std::to_string(GetConsoleOutputCP()) + " " + std::to_string(mode) + "\n";

    std::wstring line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = out;
    start.hStdError = out;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child))
        return 4;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);

    GetConsoleMode(out, &mode);
    text += "after " + std::to_string(GetConsoleOutputCP()) + " " + std::to_string(mode) + "\n";
    text += "status " + std::to_string(status) + "\n";
    DWORD written = 0;
    return WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ? 0 : 5;
}
