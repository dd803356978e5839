// What a screen reader says for the controls that show no text to name
// them: the period-length edits (the one caption above them names them
// all) and the status panels, which show their state by colour only. The
// captions and hints stay as they are; these are the names alone.
#pragma once

#include <string>

#include "measure/controls.h"

namespace ui {

// "Periodenlänge Kanal 3" for channel index 2.
std::string PeriodLengthName(int ch);

// "Status Kanal 3: OK", or "Status Kanal 3: Fehler" while the panel shows
// the error colour.
std::string StatusName(int ch, const measure::Colour& colour);

}  // namespace ui
