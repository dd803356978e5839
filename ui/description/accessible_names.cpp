/*
 * Joins fixed German words with the one-based channel number; any colour other than kStatusRed
 * reads as OK.
 */
#include "ui/description/accessible_names.h"

namespace ui {

std::string PeriodLengthName(int ch) { return "Periodenlänge Kanal " + std::to_string(ch + 1); }

std::string StatusName(int ch, const measure::Colour& colour)
{
    return "Status Kanal " + std::to_string(ch + 1) + (colour == measure::kStatusRed ? ": Fehler" : ": OK");
}

}  // namespace ui
