// The program itself, beside a "quellvanz.dll" that it refuses, started with
// this test as its debugger: the reason must reach the debugger's output
// (OutputDebugStringW) and the log file in LOCALAPPDATA, while the operator
// sees the same message as for a missing file, or none for a missing entry
// point.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/wide_text.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// What a run of the program showed: its debug strings, the texts of its
// message boxes, its exit code.
struct ProgramRun {
    std::vector<std::string> debugStrings;
    std::vector<std::string> boxTexts;
    DWORD exitCode = STILL_ACTIVE;
};

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::string TextOf(HWND hwnd)
{
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return common::Utf8(text);
}

struct Windows {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM data)
{
    auto* windows = reinterpret_cast<Windows*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == windows->process && IsWindowVisible(hwnd))
        windows->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD process)
{
    Windows windows{process, {}};
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
    return windows.found;
}

std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info)
{
    const SIZE_T chars = info.nDebugStringLength;
    if (info.fUnicode) {
        std::wstring text(chars, L'\0');
        ReadProcessMemory(process, info.lpDebugStringData, text.data(), chars * sizeof(wchar_t), nullptr);
        return common::Utf8(text.c_str());
    }
    std::string ansi(chars, '\0');
    ReadProcessMemory(process, info.lpDebugStringData, ansi.data(), chars, nullptr);
    std::wstring text(chars, L'\0');
    text.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, text.data(), static_cast<int>(text.size()))));
    return common::Utf8(text.c_str());
}

// This process's environment with LOCALAPPDATA replaced.
std::wstring EnvironmentWith(const fs::path& localAppData)
{
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
        if (_wcsnicmp(entry, L"LOCALAPPDATA=", 13) != 0)
            block.append(entry).push_back(L'\0');
    }
    FreeEnvironmentStringsW(strings);
    block.append(L"LOCALAPPDATA=" + localAppData.wstring()).push_back(L'\0');
    return block;
}

// Runs `program` under this debugger, answering it as an operator: each
// error box with its OK button; when `boxes` boxes have been answered (and,
// without boxes, the program has sent a debug string), its window is
// closed. Gives up after a minute.
ProgramRun RunUnderDebugger(const fs::path& program, const fs::path& localAppData, std::size_t boxes)
{
    ProgramRun run;
    std::wstring environment = EnvironmentWith(localAppData);
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    const std::wstring folder = program.parent_path().wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS | CREATE_UNICODE_ENVIRONMENT, environment.data(), folder.c_str(),
                        &startup, &child)) {
        ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
        return run;
    }
    std::vector<HWND> answered;
    bool closed = false;
    ULONGLONG formSince = 0;
    const ULONGLONG end = GetTickCount64() + 60000;
    bool exited = false;
    while (!exited && GetTickCount64() < end) {
        DEBUG_EVENT event{};
        if (WaitForDebugEvent(&event, 20)) {
            DWORD status = DBG_CONTINUE;
            switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                if (event.u.CreateProcessInfo.hFile)
                    CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile)
                    CloseHandle(event.u.LoadDll.hFile);
                break;
            case OUTPUT_DEBUG_STRING_EVENT:
                run.debugStrings.push_back(ReadDebugString(child.hProcess, event.u.DebugString));
                break;
            case EXCEPTION_DEBUG_EVENT:
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                run.exitCode = event.u.ExitProcess.dwExitCode;
                exited = true;
                break;
            }
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
            continue;
        }
        bool boxOpen = false;
        HWND form = nullptr;
        for (HWND window : VisibleWindowsOf(child.dwProcessId)) {
            if (ClassOf(window) == L"#32770") {
                boxOpen = true;
                if (std::find(answered.begin(), answered.end(), window) == answered.end()) {
                    answered.push_back(window);
                    run.boxTexts.push_back(TextOf(GetDlgItem(window, 0xFFFF)));
                    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                }
            } else if (ClassOf(window) == L"TForm1") {
                form = window;
            }
        }
        if (form && !formSince)
            formSince = GetTickCount64();
        // The reason is sent before the box shows; without a box, the
        // debug string is the sign that activation has bound (or refused)
        // the library, and a program that sends none gets five seconds.
        const bool activated =
            boxes > 0 || !run.debugStrings.empty() || (formSince && GetTickCount64() - formSince > 5000);
        if (form && !boxOpen && !closed && answered.size() >= boxes && activated) {
            PostMessageW(form, WM_CLOSE, 0, 0);
            closed = true;
        }
    }
    if (!exited) {
        ADD_FAILURE() << program << " did not end within a minute";
        TerminateProcess(child.hProcess, 1);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return run;
}

using velmorix_test::FileLines;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RefusalReport : public ::testing::Test {
protected:
    velmorix_test::TempFolder temp{"refusal"};
    // The user's local application data, under a name with an umlaut, as
    // many German user names have.
    fs::path localAppData = temp.path() / L"J\u00fcrgen" / "AppData" / "Local";
    fs::path log = localAppData / "velmorix-demo" / "velmorix-demo.log";
};

// The folder of the program copy beside the library: beside this test.
fs::path ProgramIn(const char* folder)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / folder / "velmorix-demo.exe";
}

const std::regex kStamp("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d .*");

// A library whose initialisation fails: the system's reason, with its code
// (ERROR_DLL_INIT_FAILED), in a log that already holds 100 lines; the
// oldest line goes.
TEST_F(RefusalReport, ALibraryThatFailsToLoadIsExplainedAndTheMessageStays)
{
    fs::create_directories(log.parent_path());
    {
        std::ofstream earlier(log, std::ios::binary);
        for (int i = 1; i <= 100; ++i)
            earlier << "earlier start " << i << "\r\n";
    }
    const ProgramRun run = RunUnderDebugger(ProgramIn("win32-refused-load"), localAppData, 1);

    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.boxTexts, std::vector<std::string>{"Die Datei \"quellvanz.dll\" wurde nicht gefunden!"});
    const std::string reason = "quellvanz.dll not loaded: ";
    EXPECT_TRUE(std::any_of(run.debugStrings.begin(), run.debugStrings.end(), [&](const std::string& s) {
        return Contains(s, "velmorix-demo: " + reason) && Contains(s, "(error 1114)");
    })) << ::testing::PrintToString(run.debugStrings);

    const std::vector<std::string> lines = FileLines(log);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), "earlier start 2");
    EXPECT_EQ(lines[98], "earlier start 100");
    EXPECT_TRUE(std::regex_match(lines.back(), kStamp)) << lines.back();
    EXPECT_TRUE(Contains(lines.back(), reason) && Contains(lines.back(), "(error 1114)")) << lines.back();
}

// A library without "install": no message at all, and the log (its folder
// made first) names the entry point.
TEST_F(RefusalReport, AMissingEntryPointIsNamedAndNoMessageShows)
{
    const ProgramRun run = RunUnderDebugger(ProgramIn("win32-refused-entry"), localAppData, 0);

    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.boxTexts.empty()) << ::testing::PrintToString(run.boxTexts);
    const std::string reason = "quellvanz.dll not bound: missing entry point \"install\"";
    EXPECT_TRUE(std::count(run.debugStrings.begin(), run.debugStrings.end(), "velmorix-demo: " + reason + "\n") == 1)
        << ::testing::PrintToString(run.debugStrings);
    // The library was loaded, and the start says from where.
    const std::string from = "velmorix-demo: quellvanz.dll loaded from " +
                             common::Utf8(ProgramIn("win32-refused-entry").parent_path().wstring()) + "\n";
    EXPECT_TRUE(std::count(run.debugStrings.begin(), run.debugStrings.end(), from) == 1)
        << ::testing::PrintToString(run.debugStrings);

    const std::vector<std::string> lines = FileLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], kStamp)) << lines[0];
    EXPECT_EQ(lines[0].substr(20), reason);
}

}  // namespace
