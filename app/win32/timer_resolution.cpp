/*
 * Holds a 1 ms system clock for an object's lifetime and, separately, opts the process out of
 * throttling; neither throws on refusal.
 */
#include "app/win32/timer_resolution.h"

#include <windows.h>
#include <mmsystem.h>

namespace app {

FineTimerResolution::FineTimerResolution() : raised_(timeBeginPeriod(1) == TIMERR_NOERROR) {}

FineTimerResolution::~FineTimerResolution()
{
    // Each successful timeBeginPeriod needs one timeEndPeriod with the same value; a refused one
    // needs none.
    if (raised_)
        timeEndPeriod(1);
}

bool KeepFullSpeedWhenThrottled()
{
    // Looked up: kernel32 of Windows 7 has no SetProcessInformation.
    using SetInformation = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, void*, DWORD);
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto set = reinterpret_cast<SetInformation>(
        reinterpret_cast<void*>(kernel32 ? GetProcAddress(kernel32, "SetProcessInformation") : nullptr));
    if (!set)
        return false;
    // Both kinds of throttling under the program's control, both off.
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED | PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
    // A bit set in ControlMask but clear here switches that throttling off; in neither mask,
    // Windows decides.
    state.StateMask = 0;
    return set(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof state) != FALSE;
}

}  // namespace app
