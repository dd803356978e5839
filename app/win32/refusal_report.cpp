#include "app/win32/refusal_report.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "app/refusal_log.h"
#include "common/wide_text.h"

namespace app {

namespace {

// The folder of the user's local application data, or empty when the
// variable is not set.
std::filesystem::path LocalAppData()
{
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
        if (n == 0)
            return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

std::string LocalTimeStamp()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

}  // namespace

void ReportRefusedLibrary(const std::string& why) noexcept
{
    try {
        OutputDebugStringW(common::Wide("velmorix-demo: " + why + "\n").c_str());
        const std::filesystem::path folder = LocalAppData();
        if (!folder.empty())
            AppendLogLine(folder / L"velmorix-demo" / L"velmorix-demo.log", LocalTimeStamp() + " " + why);
    } catch (...) {
        // Out of memory for a text: activation goes on without the report.
    }
}

}  // namespace app
