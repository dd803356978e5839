// Joins the Qt main window to the program's start-up and shutdown.
#pragma once

#include "measure/state.h"
#include "ui/qt/form1.h"

namespace app {

// Binds the window's first activation to FormActivate (with the missing-file
// message in Qt's message box) and its close to FormClose.
void BindWindowEvents(ui::TForm1& form, measure::State& state);

}  // namespace app
