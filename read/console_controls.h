// The reader's side of measure::Controls: it has no window, so the captions,
// colours and sizes the tick writes go nowhere (what the window would show is
// in the State's measure::Shown, and the records are made from that). It
// keeps what the tick and the commands read back: the period-length edits'
// texts. Its ticks keep deadlines of their own, so the timer's switch goes
// nowhere too.
#pragma once

#include <array>
#include <string>

#include "measure/controls.h"

namespace reader {

class ConsoleControls final : public measure::Controls {
public:
    void setTimerEnabled(bool) override {}
    void setHeaderCaption(const std::string&) override {}
    void setValueCaption(int, const std::string&) override {}
    void setValueFontSize(int, int) override {}
    void setStatusColour(int, measure::Colour) override {}
    void setRefCaption(int, const std::string&) override {}
    void setRefEnabled(int, bool) override {}
    void setPeriodPanelVisible(bool) override {}
    std::string periodText(int ch) const override { return periodTexts_[ch]; }
    void setPeriodText(int ch, const std::string& text) override { periodTexts_[ch] = text; }

private:
    // The activation writes the period lengths into them before anything
    // reads them.
    std::array<std::string, measure::kChannels> periodTexts_;
};

}  // namespace reader
