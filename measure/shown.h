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
    Showing showing = Showing::Neutral;  // AnzeigeN
    std::string text;                    // AnzeigeN's caption
    std::optional<double> number;        // what a value text was made from; none for the others
    int fontSize = 0;                    // AnzeigeN, in points
    Colour colour = kStatusGreen;        // FehlerN, the status panel
    std::string refCaption;              // ref_punkt_anfahrenN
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
// that fails leaves the record as it was. Inline: a moving tick makes some
// thirty of them.
inline void ShowHeader(Shown& shown, Controls& c, const std::string& caption)
{
    c.setHeaderCaption(caption);
    shown.header = caption;
}

inline void ShowValueCaption(Shown& shown, Controls& c, int ch, Showing showing, const std::string& text,
                             std::optional<double> number = std::nullopt)
{
    c.setValueCaption(ch, text);
    ChannelShown& channel = shown.channels[ch];
    channel.showing = showing;
    channel.text = text;
    channel.number = number;
}

inline void ShowValueFontSize(Shown& shown, Controls& c, int ch, int points)
{
    c.setValueFontSize(ch, points);
    shown.channels[ch].fontSize = points;
}

inline void ShowStatusColour(Shown& shown, Controls& c, int ch, Colour colour)
{
    c.setStatusColour(ch, colour);
    shown.channels[ch].colour = colour;
}

inline void ShowRefCaption(Shown& shown, Controls& c, int ch, const std::string& caption)
{
    c.setRefCaption(ch, caption);
    shown.channels[ch].refCaption = caption;
}

inline void ShowRefEnabled(Shown& shown, Controls& c, int ch, bool enabled)
{
    c.setRefEnabled(ch, enabled);
    shown.channels[ch].refEnabled = enabled;
}

inline void ShowPeriodPanel(Shown& shown, Controls& c, bool visible)
{
    c.setPeriodPanelVisible(visible);
    shown.periodPanelVisible = visible;
}

}  // namespace measure
