// Start-up and shutdown of the readout: the first activation of the main
// window, and its close.
#pragma once

#include <functional>
#include <string>

#include "measure/controls.h"
#include "measure/state.h"

namespace app {

inline constexpr const char* kMissingLibraryMessage = "Die Datei \"quellvanz.dll\" wurde nicht gefunden!";

// Shows the missing-file message and waits until the operator closes it.
using MessageFunction = std::function<void(const std::string& text)>;

// Tells whoever installs a device library, in one line, why it was refused:
// the loader's reason for a failed load, or the entry points it lacks. The
// operator's message stays the same whatever the reason.
using RefusalReport = std::function<void(const std::string& why)>;

// The one activation of a run: channel defaults, the edits' texts, binding of
// the device library, install, and last the poll timer. A refused library is
// reported before the missing-file message shows.
void FormActivate(measure::State& s, measure::Controls& c, const MessageFunction& showError,
                  const RefusalReport& reportRefusal = {});

// Closing the window closes the device connection, once: after USBClose no
// entry point of the library is called again.
void FormClose(measure::State& s);

}  // namespace app
