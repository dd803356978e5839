// The readout opts out of Windows' power throttling (EcoQoS and the ignored
// timer resolution of a minimised or covered window), where the system has
// the call.

#include <gtest/gtest.h>

#include <windows.h>

#include "app/win32/timer_resolution.h"

namespace {

TEST(PowerThrottling, TheProcessOptsOutOfBothKindsWhereTheSystemHasTheCall)
{
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (!GetProcAddress(kernel32, "SetProcessInformation"))
        GTEST_SKIP() << "no SetProcessInformation in this system's kernel32";
    SetLastError(ERROR_SUCCESS);
    if (!app::KeepFullSpeedWhenThrottled()) {
        // Wine 8 has the call, but not this class of it: it answers "not
        // implemented", which shows the request reached it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
        return;
    }

    // Read back where the system answers (Windows 11).
    using GetInformation = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, void*, DWORD);
    const auto get =
        reinterpret_cast<GetInformation>(reinterpret_cast<void*>(GetProcAddress(kernel32, "GetProcessInformation")));
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    if (get && get(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof state)) {
        EXPECT_EQ(state.ControlMask, static_cast<ULONG>(PROCESS_POWER_THROTTLING_EXECUTION_SPEED |
                                                        PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION));
        EXPECT_EQ(state.StateMask, 0u);
    }
}

}  // namespace
