// The real Win32 window, activated with the recording device library beside
// the test program, so that its own 10 ms timer drives whole ticks over
// scripted readings.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "app/win32/window_events.h"
#include "common/numbers.h"
#include "measure/state.h"
#include "tests/libs/recorder.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/form1.h"

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        common::FormatSettings.DecimalSeparator = U'.';
        library.reset();
        app::BindWindowEvents(form, state);
    }

    void TearDown() override { common::FormatSettings.DecimalSeparator = U'.'; }

    void start(const Reading& first)
    {
        library.setValues(first.v);
        form.show();
        ASSERT_TRUE(win32test::WaitFor([&] { return form.Timer1->isEnabled(); }));
        ASSERT_TRUE(state.DLL);
    }

    // Lets the device deliver `next` and waits until two more ticks have
    // run, so the last of them has certainly seen it.
    void deliver(const Reading& next)
    {
        library.setValues(next.v);
        settle();
    }

    void settle()
    {
        const int reads = library.count("sensorwert");
        ASSERT_TRUE(win32test::WaitFor([&] { return library.count("sensorwert") >= reads + 2; }));
        win32test::Pump(5);
    }

    // Replaces the text of a period-length edit as an operator would: tab
    // into it (which selects all), then type over it.
    void type(int ch, const std::wstring& text)
    {
        ui::TEdit* edit = form.Periodenlaenge[ch];
        SetFocus(edit->handle());
        SendMessageW(edit->handle(), EM_SETSEL, 0, -1);
        win32test::PressKey(VK_BACK);
        win32test::TypeText(text);
    }

    std::string shown(int ch) const { return form.Anzeige[ch]->caption(); }

    RecorderControl library{RECORDER_PATH};
    measure::State state;
    ui::TForm1 form{state};
};
