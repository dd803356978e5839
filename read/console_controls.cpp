#include "read/console_controls.h"

#include "ui/description.h"

namespace reader {

// Taken from the window's own description, so that a channel that no tick
// has written yet reads as the window's does.
ConsoleControls::ConsoleControls()
{
    for (const ui::Control& control : ui::Form1Controls()) {
        const int ch = control.channel;
        switch (control.role) {
        case ui::Role::Header: header_ = control.caption; break;
        case ui::Role::Value:
            channels_[ch].caption = control.caption;
            channels_[ch].fontSize = ui::PixelsToPoints(control.font.height);
            break;
        case ui::Role::Status: channels_[ch].colour = control.colour.value_or(measure::kStatusGreen); break;
        case ui::Role::Reference:
            channels_[ch].refCaption = control.caption;
            channels_[ch].refEnabled = control.enabled;
            break;
        case ui::Role::PeriodLength: channels_[ch].periodText = control.caption; break;
        default: break;
        }
    }
}

}  // namespace reader
