// velmorix-demo on Windows: the live readout of a Velmorix USB evaluation
// electronics, with a window of Windows' own controls.

#include <windows.h>

#include <optional>

#include "app/win32/timer_resolution.h"
#include "app/win32/window_events.h"
#include "common/fp.h"
#include "common/numbers.h"
#include "measure/state.h"
#include "ui/win32/application.h"
#include "ui/win32/form1.h"

namespace {

// Whether the start asked for a minimised window: a shortcut set to
// "Minimised", start /min. Every other show command opens the window
// maximised and active.
bool StartedMinimised()
{
    STARTUPINFOW start{};
    start.cb = sizeof start;
    GetStartupInfoW(&start);
    if (!(start.dwFlags & STARTF_USESHOWWINDOW))
        return false;
    switch (start.wShowWindow) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return true;
    default:
        return false;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The program reads no command line.
    common::fp::UseProgramControlWords();
    measure::State state;
    state.FormatSettings = common::GetFormatSettings();
    ui::TApplication application;

    ui::TForm1 Form1(state);
    // A minimised readout keeps its 10 ms.
    app::KeepFullSpeedWhenThrottled();
    std::optional<app::FineTimerResolution> fineTimer;
    if (!Form1.Timer1->highResolution())
        fineTimer.emplace();
    app::BindWindowEvents(Form1, state);
    // Showing the main window gives it the focus and so activates it;
    // started minimised, that waits for the operator to restore it.
    if (StartedMinimised())
        Form1.showMinimised();
    else
        Form1.show();
    return application.Run(Form1);
}
