#include "ui/win32/application.h"

#include <commctrl.h>

#include "ui/win32/form1.h"

namespace ui {

TApplication::TApplication()
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

// Handles the queued messages; a quit ends that and gives its exit code.
std::optional<int> TApplication::TakeQueuedMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return static_cast<int>(msg.wParam);
        Handle(msg);
    }
    return std::nullopt;
}

void TApplication::Handle(MSG& msg)
{
    if (TForm1* form = TForm1::Of(msg.hwnd); form && form->preTranslate(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// Waits on the readout's timer and the messages at once: an expiry runs the
// tick from here, without a message (see ui/win32/timer.h). After a tick the
// loop waits again at once rather than looking for messages first: the wait
// returns at once for any message already queued (MWMO_INPUTAVAILABLE), a
// quit the tick posted among them, and the timer, armed anew for the next
// interval, is not due then. A tick costs one look into the queue less (a
// wineserver call under wine). Only when the next expiry has passed before
// the wait (a tick that ran past the interval it started, or the loop held
// up meanwhile) would the wait hand over the timer first: then the messages
// go first.
int TApplication::Run(TForm1& form)
{
    TTimer* timer = form.Timer1.get();
    const TTimer::ProgramLoop takesTheTicks(timer);
    for (;;) {
        if (!timer->threadWaits() && timer->overdue())
            if (const std::optional<int> quit = TakeQueuedMessages())
                return *quit;
        const bool waitOnTimer = !timer->threadWaits();
        const HANDLE waitable = waitOnTimer ? timer->waitable() : nullptr;
        const DWORD woken = MsgWaitForMultipleObjectsEx(waitOnTimer ? 1 : 0, waitOnTimer ? &waitable : nullptr,
                                                        INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_FAILED)
            return 1;
        if (waitOnTimer && woken == WAIT_OBJECT_0) {
            // As from the window procedure: nothing escapes into the loop.
            form.dispatch()([timer] { timer->expired(); });
            continue;
        }
        if (const std::optional<int> quit = TakeQueuedMessages())
            return *quit;
    }
}

void TApplication::ProcessMessages()
{
    // A quit is left for the loop that runs this one.
    if (const std::optional<int> quit = TakeQueuedMessages())
        PostQuitMessage(*quit);
}

}  // namespace ui
