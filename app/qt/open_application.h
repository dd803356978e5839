// Creating the application object, or saying plainly why no window can open.
#pragma once

#include <memory>

#include "measure/state.h"
#include "ui/qt/application.h"

namespace app {

// The text written when no window can be opened: the cause and what to do.
inline constexpr const char* kNoDisplayAdvice =
    "start it from a desktop session, or serve the window over VNC with QT_QPA_PLATFORM=vnc";

// Creates the application object. Where Qt cannot open a window (no display,
// a display that cannot be reached, no platform plugin), writes one line on
// standard error naming the cause and what to do, and ends the process with
// status 1 instead of Qt's abort.
std::unique_ptr<ui::TApplication> OpenApplication(int& argc, char** argv);

// The program's start-up before its window: the floating-point control
// words, the number settings (into `state`), the application object
// (OpenApplication) and the window's fonts. The program's main and the tools
// that run the program as it runs (bench/tick_stamps) start alike through
// this.
std::unique_ptr<ui::TApplication> StartUp(int& argc, char** argv, measure::State& state);

}  // namespace app
