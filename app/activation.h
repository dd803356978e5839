// Start-up and shutdown of the readout: the first activation of the main
// window, and its close.
#pragma once

#include <functional>
#include <string>

#include "measure/controls.h"
#include "measure/state.h"

namespace app {

inline constexpr const char* kMissingLibraryMessage =
    "Die Datei \"quellvanz.dll\" wurde nicht gefunden!";

// Shows the missing-file message and waits until the operator closes it.
using MessageFunction = std::function<void(const std::string& text)>;

// The one activation of a run: channel defaults, the edits' texts, binding of
// the device library, install, and last the poll timer.
void FormActivate(measure::State& s, measure::Controls& c, const MessageFunction& showError);

// Closing the window closes the device connection.
void FormClose(measure::State& s);

}  // namespace app
