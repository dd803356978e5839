// The real window, activated with the recording device library beside it, so
// that its own 10 ms timer drives whole ticks over scripted readings.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/qt/window_events.h"
#include "common/numbers.h"
#include "gui_support.h"
#include "measure/state.h"
#include "tests/libs/recorder.h"
#include "ui/qt/form1.h"

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        common::FormatSettings.DecimalSeparator = U'.';
        library.reset();
        app::BindWindowEvents(form, state);
    }

    void TearDown() override
    {
        common::FormatSettings.DecimalSeparator = U'.';
        form.close();
    }

    void start(const Reading& first)
    {
        library.setValues(first.v);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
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
        ASSERT_TRUE(WaitFor([&] { return library.count("sensorwert") >= reads + 2; }));
        QCoreApplication::processEvents();
    }

    // Replaces the text of a period-length edit as an operator would: tab
    // into it (which selects all), delete, type.
    void type(int ch, const QString& text)
    {
        ui::TEdit* edit = form.Periodenlaenge[ch];
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    QString shown(int ch) const { return form.Anzeige[ch]->text(); }

    RecorderControl library{RECORDER_PATH};
    measure::State state;
    ui::TForm1 form{state};
};
