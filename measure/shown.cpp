#include "measure/shown.h"

#include "measure/channels.h"

namespace measure {

Shown StartShown()
{
    Shown shown;
    shown.header = kNoDeviceHeader;
    for (int ch = 0; ch < kChannels; ++ch) {
        ChannelShown& channel = shown.channels[ch];
        channel.text = kChannelRows[ch].startValue;
        channel.fontSize = kStartFontSize;
        channel.refCaption = kChannelRows[ch].refUnknown;
    }
    return shown;
}

void ShowHeader(Shown& shown, Controls& c, const std::string& caption)
{
    c.setHeaderCaption(caption);
    shown.header = caption;
}

void ShowValueCaption(Shown& shown, Controls& c, int ch, Showing showing, const std::string& text,
                      std::optional<double> number)
{
    c.setValueCaption(ch, text);
    ChannelShown& channel = shown.channels[ch];
    channel.showing = showing;
    channel.text = text;
    channel.number = number;
}

void ShowValueFontSize(Shown& shown, Controls& c, int ch, int points)
{
    c.setValueFontSize(ch, points);
    shown.channels[ch].fontSize = points;
}

void ShowStatusColour(Shown& shown, Controls& c, int ch, Colour colour)
{
    c.setStatusColour(ch, colour);
    shown.channels[ch].colour = colour;
}

void ShowRefCaption(Shown& shown, Controls& c, int ch, const std::string& caption)
{
    c.setRefCaption(ch, caption);
    shown.channels[ch].refCaption = caption;
}

void ShowRefEnabled(Shown& shown, Controls& c, int ch, bool enabled)
{
    c.setRefEnabled(ch, enabled);
    shown.channels[ch].refEnabled = enabled;
}

void ShowPeriodPanel(Shown& shown, Controls& c, bool visible)
{
    c.setPeriodPanelVisible(visible);
    shown.periodPanelVisible = visible;
}

}  // namespace measure
