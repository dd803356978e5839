// What the window shows, as data.
//
// The tick and the commands write each control through Controls and then
// note here what that control now shows, write by write and in the same
// order, so a face without a window (the console reader, a recording of a
// session) takes its readings from this record instead of working them back
// out of widget writes. A tick that fails part way leaves the record as it
// leaves the window: the writes made before the failure are in it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "measure/controls.h"

namespace measure {

// What a channel's value label shows.
enum class Showing {
    Neutral,  // no reading: the caption the window starts with, or the one
              // of the disconnected reset
    Value,    // a value text
    Error,    // an error text in place of the value
};

struct ChannelShown {
    Showing showing = Showing::Neutral;    // AnzeigeN
    std::string text;                      // AnzeigeN's caption
    std::optional<double> number;          // what a value text was made from; none for the others
    int fontSize = 0;                      // AnzeigeN, in points
    Colour colour = kStatusGreen;          // FehlerN, the status panel
    std::string refCaption;                // ref_punkt_anfahrenN
    bool refEnabled = false;
};

struct Shown {
    std::string header;  // USB_DEVICE, the header line
    std::array<ChannelShown, kChannels> channels{};
    bool periodPanelVisible = true;  // Panel1
};

// The window as it is created, before any tick has written to it.
Shown StartShown();

// One write each: the control through Controls, then the record. A write
// that fails leaves the record as it was.
void ShowHeader(Shown& shown, Controls& c, const std::string& caption);
// The value label's caption, and what it shows; `number` for a value only.
void ShowValueCaption(Shown& shown, Controls& c, int ch, Showing showing, const std::string& text,
                      std::optional<double> number = std::nullopt);
void ShowValueFontSize(Shown& shown, Controls& c, int ch, int points);
void ShowStatusColour(Shown& shown, Controls& c, int ch, Colour colour);
void ShowRefCaption(Shown& shown, Controls& c, int ch, const std::string& caption);
void ShowRefEnabled(Shown& shown, Controls& c, int ch, bool enabled);
void ShowPeriodPanel(Shown& shown, Controls& c, bool visible);

}  // namespace measure
