// What the two drivers of tests/window share: both front ends' TForm1 have
// the same members (Timer1 with its OnTimer, Anzeige, OnClose) and their
// buttons and edits the same events (OnClick, OnExit, OnKeyPress), so those
// are reached here once. `Control` is the toolkit's base of the controls
// found by name.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "tests/window/driver.h"

namespace windowtest {

// The window of a driver, for a toolkit's own tests (FormOf).
template <typename Form>
struct HoldsForm {
    explicit HoldsForm(measure::State& state) : form(state) {}
    Form form;
};

template <typename Form, typename Control, typename Button, typename Edit>
class FormDriver : public Driver, public HoldsForm<Form> {
public:
    explicit FormDriver(measure::State& state) : HoldsForm<Form>(state) {}

    measure::Controls& controls() override { return this->form; }
    bool timerEnabled() const override { return this->form.Timer1->isEnabled(); }
    void setOnClose(std::function<void()> onClose) override { this->form.OnClose = std::move(onClose); }
    void aroundTick(std::function<void(const std::function<void()>& tick)> around) override
    {
        this->form.Timer1->OnTimer = [tick = this->form.Timer1->OnTimer, around = std::move(around)] { around(tick); };
    }
    int valueFontSize(int ch) const override { return this->form.Anzeige[static_cast<std::size_t>(ch)]->fontSize(); }

    void onClick(const std::string& button, std::function<void()> handler) override
    {
        as<Button>(button)->OnClick = std::move(handler);
    }
    void onExit(const std::string& edit, std::function<void()> handler) override
    {
        as<Edit>(edit)->OnExit = std::move(handler);
    }
    void onKeyPress(const std::string& edit, std::function<void(char16_t&)> handler) override
    {
        as<Edit>(edit)->OnKeyPress = std::move(handler);
    }

protected:
    // The control called `name`, or nullptr.
    virtual Control* find(const std::string& name) const = 0;

    Control* control(const std::string& name) const
    {
        Control* c = find(name);
        if (!c)
            throw std::out_of_range("no control named " + name);
        return c;
    }
    template <typename T>
    T* as(const std::string& name) const
    {
        auto* c = dynamic_cast<T*>(control(name));
        if (!c)
            throw std::out_of_range(name + " is not of the kind asked for");
        return c;
    }
};

// The window behind `driver`, made by MakeDriver in a program of its toolkit.
template <typename Form>
Form& FormOf(Driver& driver)
{
    return dynamic_cast<HoldsForm<Form>&>(driver).form;
}

}  // namespace windowtest
