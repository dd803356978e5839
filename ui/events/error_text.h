// What the error box says, the same on every platform.
//
// A failure that escapes an event handler is shown in a modal box whose
// caption is the application's title and whose text is the failure's message
// with a full stop added where the message does not end in one (or in any
// other character at or below it).
#pragma once

#include <string>

#include "common/failure.h"

namespace ui {

// The box shows the failure's message (common/failure.h).
using common::FailureMessage;

// The box's text for a message: the message, followed by a full stop when its
// last character's code lies above that of the full stop.
std::string ErrorBoxText(const std::string& message);

// The application's title: the program file's name without its folder, cut
// at its first full stop, every letter after the first in lower case
// ("C:\Programme\VELMORIX-Demo.exe" gives "Velmorix-demo").
std::string ApplicationTitle(const std::string& programFilePath);

}  // namespace ui
