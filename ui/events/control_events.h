// The control events (clicks, focus leaves, key presses, the timer's tick):
// what both front ends do alike once their controls exist: keep each control
// under the name the readout reaches it by, and bind each control's events
// to its handler, which hands the event to the readout's logic. The window's
// own events (activation, close) are bound by the application
// (app/*/window_events.h).
//
// A front end's TForm1 holds its controls in members of the same names
// (USB_DEVICE, Anzeige[8], Nullen_[8], ...), each control with the same event
// members (OnClick, OnExit, OnKeyPress, OnTimer); only their types differ.
#pragma once

#include <array>
#include <functional>
#include <type_traits>
#include <utility>

#include "measure/measure.h"
#include "ui/description/description.h"
#include "ui/events/dispatch.h"
#include "ui/events/one_call_at_a_time.h"

namespace ui {

// The window's event handlers, one per control event, named after the
// control and the event; channel controls pass their channel (0..7). Each
// runs as a turn of its own (ui/events/one_call_at_a_time.h): an event that comes
// while the library is inside a call is held until the call has returned
// and the handler that made it has ended.
class Form1Handlers {
public:
    // `dispatch` shows the failures of the turns that ran held.
    Form1Handlers(measure::State& state, measure::Controls& controls, Dispatch dispatch)
        : state_(state), controls_(controls), turns_(state, std::move(dispatch))
    {
    }

    void Timer1Timer()
    {
        turns_.tick([this] { measure::Timer1Timer(state_, controls_); });
    }
    void Nullen_Click(int ch)
    {
        turns_.run([this, ch] { measure::Nullen_Click(state_, ch); });
    }
    void ce_Click(int ch)
    {
        turns_.run([this, ch] { measure::ce_Click(state_, ch); });
    }
    void ref_punkt_anfahrenClick(int ch)
    {
        turns_.run([this, ch] { measure::ref_punkt_anfahrenClick(state_, controls_, ch); });
    }
    // A held focus leave or Enter takes the text the edit had when it came,
    // not what the operator typed afterwards; a held Enter is swallowed at
    // once, as a taken one is.
    void PeriodenlaengeExit(int ch)
    {
        if (turns_.holding())
            holdPeriodLength(ch);
        else
            turns_.run([this, ch] { measure::PeriodenlaengeExit(state_, controls_, ch); });
    }
    void PeriodenlaengeKeyPress(int ch, char16_t& key)
    {
        if (turns_.holding()) {
            if (key == measure::kEnter) {
                holdPeriodLength(ch);
                key = 0;
            }
            return;
        }
        turns_.run([this, ch, &key] { measure::PeriodenlaengeKeyPress(state_, controls_, ch, key); });
    }

    // The user changed the regional settings: taken at once, and the number
    // texts follow from the next tick on (the still display compares the
    // separator with its last evaluation's).
    void FormatSettingsChanged() { state_.FormatSettings = common::GetFormatSettings(); }

    // The window's own events (activation, close) run as turns too.
    OneCallAtATime& turns() { return turns_; }

private:
    void holdPeriodLength(int ch)
    {
        turns_.run([this, ch, typed = controls_.periodText(ch)] { measure::TakePeriodLength(state_, ch, typed); });
    }

    measure::State& state_;
    measure::Controls& controls_;
    OneCallAtATime turns_;
};

// The window's close, as a turn of its own, so that USBClose is never
// called inside another call of the library, and no tick follows it. The
// timer stops before the close handler (OnClose, which calls USBClose)
// runs; if the handler fails, the window stays and polls as before.
// `closeWindow` ends the window. A close asked for while another turn is in
// progress runs when that has ended.
template <typename Form>
void CloseTurn(Form& form, OneCallAtATime& turns, std::function<void()> closeWindow)
{
    turns.run([&form, &turns, closeWindow = std::move(closeWindow)] {
        const bool polling = form.Timer1->isEnabled();
        form.Timer1->setEnabled(false);
        if (form.OnClose && !turns.dispatch()(form.OnClose)) {
            form.Timer1->setEnabled(polling);
            return;
        }
        form.Timer1->stopForGood();
        closeWindow();
    });
}

// Binds every control event of `form` to its handler.
template <typename Form>
void BindControlEvents(Form& form, Form1Handlers& handlers)
{
    form.Timer1->OnTimer = [&handlers] { handlers.Timer1Timer(); };
    for (int ch = 0; ch < measure::kChannels; ++ch) {
        form.Nullen_[ch]->OnClick = [&handlers, ch] { handlers.Nullen_Click(ch); };
        form.ce_[ch]->OnClick = [&handlers, ch] { handlers.ce_Click(ch); };
        form.ref_punkt_anfahren[ch]->OnClick = [&handlers, ch] { handlers.ref_punkt_anfahrenClick(ch); };
        form.Periodenlaenge[ch]->OnExit = [&handlers, ch] { handlers.PeriodenlaengeExit(ch); };
        form.Periodenlaenge[ch]->OnKeyPress = [&handlers, ch](char16_t& key) {
            handlers.PeriodenlaengeKeyPress(ch, key);
        };
    }
}

// Keeps `control`, made from `row`, in the member of `form` that bears its
// name.
template <typename Form, typename Made>
void Keep(Form& form, const Control& row, Made* control)
{
    const auto into = [control](auto*& member) {
        member = static_cast<std::remove_reference_t<decltype(member)>>(control);
    };
    const int ch = row.channel;
    switch (row.role) {
    case Role::Header:
        into(form.USB_DEVICE);
        break;
    case Role::Value:
        into(form.Anzeige[ch]);
        break;
    case Role::Status:
        into(form.Fehler[ch]);
        break;
    case Role::Reference:
        into(form.ref_punkt_anfahren[ch]);
        break;
    case Role::Zero:
        into(form.Nullen_[ch]);
        break;
    case Role::Clear:
        into(form.ce_[ch]);
        break;
    case Role::PeriodPanel:
        into(form.Panel1);
        break;
    case Role::PeriodLength:
        into(form.Periodenlaenge[ch]);
        break;
    case Role::Plain: {
        const std::array<std::pair<const char*, decltype(&Form::Label12)>, 7> labels{
            {{"Label12", &Form::Label12},
             {"Label13", &Form::Label13},
             {"Label14", &Form::Label14},
             {"Label15", &Form::Label15},
             {"Label16", &Form::Label16},
             {"Label17", &Form::Label17},
             {"Inkrementwert_label", &Form::Inkrementwert_label}}};
        for (const auto& [name, member] : labels)
            if (row.name == name)
                into(form.*member);
        if (row.name == "Panel12")
            into(form.Panel12);
        break;
    }
    }
}

}  // namespace ui
