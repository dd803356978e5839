/*
 * Builds the starting display record from the channel table's captions.
 */
#include "measure/shown.h"

#include "measure/channels.h"

namespace measure {

Shown StartShown()
{
    // Neutral state, green status, disabled reference buttons and visible period panel come from
    // the member defaults.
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

}  // namespace measure
