// Joins the main window to the program's start-up and shutdown.
#pragma once

#include "measure/state.h"
#include "ui/form1.h"

namespace app {

// Binds the window's activation and close to FormActivate and FormClose.
void BindWindowEvents(ui::TForm1& form, measure::State& state);

// Makes the window's fonts available: Tahoma where the system has a copy that
// fontconfig does not list; Arial comes through fontconfig's metric-compatible
// substitute.
void LoadFonts();

}  // namespace app
