// The window events (the window's first activation and its close) of the
// Win32 main window, joined to the program's start-up and shutdown. The
// control events are bound by the window itself (ui/events/control_events.h).
#pragma once

#include "measure/state.h"
#include "ui/win32/form1.h"

namespace app {

// Binds the window's first activation to FormActivate (with the missing-file
// message in MessageBoxW, and the reason for a refused library in the
// debugger's output and the log file) and its close to FormClose.
void BindWindowEvents(ui::TForm1& form, measure::State& state);

}  // namespace app
