#include "ui/win32/timer.h"

#include "ui/win32/application.h"

namespace ui {

TTimer::TTimer(HWND owner, UINT_PTR id, int intervalMs)
    : owner_(owner), id_(id), intervalMs_(static_cast<UINT>(intervalMs))
{
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_ || (enabled && stopped_))
        return;
    enabled_ = enabled;
    if (enabled)
        SetTimer(owner_, id_, intervalMs_, nullptr);
    else
        KillTimer(owner_, id_);
}

void TTimer::stopForGood()
{
    setEnabled(false);
    stopped_ = true;
}

void TTimer::expired()
{
    // A WM_TIMER already taken from the queue before KillTimer is no tick.
    if (enabled_ && OnTimer)
        Dispatch(OnTimer);
}

}  // namespace ui
