// The readout's writes to the window (measure::Controls), made once for both
// front ends: each front end's TForm1 holds its controls in members of the
// same names (ui/events/control_events.h), and each toolkit's controls take
// the readout's own values (texts in UTF-8, measure::Colour) and skip a
// value they already show, so each operation goes straight to its control.
// A mirror of what the operations last wrote, kept here to skip even the
// conversion to a QString, bought nothing that window_tick_bench could tell
// apart (Qt, moving channels: 13.7 - 19.4 us with it, 14.6 - 16.0 us
// without, three runs each): one skip, in the controls.
#pragma once

#include <string>

#include "measure/controls.h"

namespace ui {

// The base of a front end's `Form` (class TForm1 : ..., public
// FormControls<TForm1>): measure::Controls over the form's named members.
template <typename Form>
class FormControls : public measure::Controls {
public:
    void setTimerEnabled(bool enabled) override { form().Timer1->setEnabled(enabled); }
    void setHeaderCaption(const std::string& caption) override { form().USB_DEVICE->setCaption(caption); }
    void setValueCaption(int ch, const std::string& caption) override { form().Anzeige[ch]->setCaption(caption); }
    void setValueFontSize(int ch, int points) override { form().Anzeige[ch]->setFontSize(points); }
    void setStatusColour(int ch, measure::Colour colour) override { form().Fehler[ch]->setStatusColour(ch, colour); }
    void setRefCaption(int ch, const std::string& caption) override
    {
        form().ref_punkt_anfahren[ch]->setCaption(caption);
    }
    void setRefEnabled(int ch, bool enabled) override { form().ref_punkt_anfahren[ch]->setEnabledState(enabled); }
    void setPeriodPanelVisible(bool visible) override { form().Panel1->setVisibleState(visible); }
    std::string periodText(int ch) const override { return form().Periodenlaenge[ch]->utf8Text(); }
    void setPeriodText(int ch, const std::string& text) override { form().Periodenlaenge[ch]->setTextChecked(text); }

private:
    Form& form() { return static_cast<Form&>(*this); }
    const Form& form() const { return static_cast<const Form&>(*this); }
};

}  // namespace ui
