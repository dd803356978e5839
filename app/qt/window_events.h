// The window events (the window's first activation and its close) of the Qt
// main window, joined to the program's start-up and shutdown. The control
// events are bound by the window itself (ui/events/control_events.h).
#pragma once

#include "measure/state.h"
#include "ui/qt/form1.h"

namespace app {

// Binds the window's first activation to FormActivate (with the missing-file
// message in Qt's message box) and its close to FormClose.
void BindWindowEvents(ui::TForm1& form, measure::State& state);

}  // namespace app
