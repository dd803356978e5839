#include "ui/win32/application.h"

#include <commctrl.h>

#include "ui/error_text.h"
#include "ui/win32/form1.h"
#include "common/wide_text.h"

namespace ui {

std::string ApplicationTitleOfThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return ApplicationTitle(common::Utf8(path));
}

namespace {

BOOL CALLBACK TakeMainWindow(HWND hwnd, LPARAM found)
{
    const TForm1* form = TForm1::Of(hwnd);
    if (form == nullptr || form->handle() != hwnd)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

// The readout's window of this thread, if it has one.
HWND MainWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The readout's window, when this thread has one that the operator can see.
HWND VisibleMainWindow()
{
    const HWND found = MainWindow();
    if (found == nullptr || !IsWindowVisible(found) || IsIconic(found))
        return nullptr;
    return found;
}

// The readout's Timer1, if this thread has a readout.
TTimer* TimerOfThisThread()
{
    TForm1* form = TForm1::Of(MainWindow());
    return form ? form->Timer1.get() : nullptr;
}

// An error box that the operator answers before anything else of the
// program: owned by the main window, which stays disabled until OK is
// pressed (without a visible main window, every window of the thread is
// disabled instead), in front of other programs' windows, centred on the
// screen by MessageBoxW itself. Enter and Escape press its one OK button.
// In front, but not above every window for good (no MB_TOPMOST): once the
// operator has switched to another program, that program's windows cover
// the box as they cover the readout it belongs to. The active window is no
// owner for it: while another program is in front, this thread has none,
// and the box would open without owner, perhaps behind other windows, with
// the readout still clickable.
void ShowErrorBox(const std::string& text, const std::string& caption)
{
    HWND owner = VisibleMainWindow();
    UINT type = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;
    if (owner == nullptr)
        type |= MB_TASKMODAL;
    // The box runs a loop of its own: the timer's ticks come as messages.
    const TTimer::OtherLoop boxLoop(TimerOfThisThread());
    MessageBoxW(owner, common::Wide(text).c_str(), common::Wide(caption).c_str(), type);
}

}  // namespace

void ShowException(const std::exception_ptr& failure)
{
    ShowErrorBox(ErrorBoxText(FailureMessage(failure)), ApplicationTitleOfThisProgram());
}

void ShowErrorMessage(const std::string& text)
{
    ShowErrorBox(text, "Fehler");
}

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
int TApplication::Run()
{
    TTimer* timer = TimerOfThisThread();
    const TTimer::ProgramLoop takesTheTicks(timer);
    for (;;) {
        if (timer && !timer->threadWaits() && timer->overdue())
            if (const std::optional<int> quit = TakeQueuedMessages())
                return *quit;
        const bool waitOnTimer = timer && !timer->threadWaits();
        const HANDLE waitable = waitOnTimer ? timer->waitable() : nullptr;
        const DWORD woken = MsgWaitForMultipleObjectsEx(waitOnTimer ? 1 : 0, waitOnTimer ? &waitable : nullptr,
                                                        INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_FAILED)
            return 1;
        if (waitOnTimer && woken == WAIT_OBJECT_0) {
            // As from the window procedure: nothing escapes into the loop.
            Dispatch([timer] { timer->expired(); });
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
