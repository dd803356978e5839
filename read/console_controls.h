// The reader's side of measure::Controls: it has no window, so it keeps what
// the tick tells each control, as the window's controls would show it, and
// the records are made from that.
#pragma once

#include <array>
#include <string>

#include "measure/controls.h"
#include "measure/state.h"

namespace reader {

// What one channel row of the window shows.
struct ChannelView {
    std::string caption;  // AnzeigeN: the value text or the error text
    int fontSize = 0;     // in points
    measure::Colour colour;  // FehlerN
    std::string refCaption;  // ref_punkt_anfahrenN
    bool refEnabled = false;
    std::string periodText;  // PeriodenlaengeN
};

class ConsoleControls final : public measure::Controls {
public:
    // Everything as the window shows it when it has just been created.
    ConsoleControls();

    void setTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }
    void setHeaderCaption(const std::string& caption) override { header_ = caption; }
    void setValueCaption(int ch, const std::string& caption) override { channels_[ch].caption = caption; }
    void setValueFontSize(int ch, int points) override { channels_[ch].fontSize = points; }
    void setStatusColour(int ch, measure::Colour colour) override { channels_[ch].colour = colour; }
    void setRefCaption(int ch, const std::string& caption) override { channels_[ch].refCaption = caption; }
    void setRefEnabled(int ch, bool enabled) override { channels_[ch].refEnabled = enabled; }
    void setPeriodPanelVisible(bool visible) override { periodPanelVisible_ = visible; }
    std::string periodText(int ch) const override { return channels_[ch].periodText; }
    void setPeriodText(int ch, const std::string& text) override { channels_[ch].periodText = text; }

    const std::string& header() const { return header_; }
    const ChannelView& channel(int ch) const { return channels_[ch]; }
    bool timerEnabled() const { return timerEnabled_; }

private:
    std::string header_;
    std::array<ChannelView, measure::kChannels> channels_;
    bool timerEnabled_ = false;
    bool periodPanelVisible_ = true;
};

}  // namespace reader
