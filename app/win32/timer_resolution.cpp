/*
 * Pairs a successful timeBeginPeriod with one timeEndPeriod of the same period, as Windows
 * requires.
 */
#include "app/win32/timer_resolution.h"

#include <windows.h>
#include <mmsystem.h>

namespace app {

FineTimerResolution::FineTimerResolution() : raised_(timeBeginPeriod(1) == TIMERR_NOERROR) {}

FineTimerResolution::~FineTimerResolution()
{
    if (raised_)
        timeEndPeriod(1);
}

}  // namespace app
