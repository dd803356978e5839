// Why a device library was refused, where a window program on Windows can
// say it: it has no standard error.
#pragma once

#include <string>

namespace app {

// Sends "velmorix-demo: <why>" to OutputDebugStringW (a debugger, or
// DebugView, shows it) and appends "<local date and time> <why>" to the log
// %LOCALAPPDATA%\velmorix-demo\velmorix-demo.log (app/refusal_log.h). Without
// LOCALAPPDATA there is no log; nothing here ever disturbs the program.
void ReportRefusedLibrary(const std::string& why) noexcept;

}  // namespace app
