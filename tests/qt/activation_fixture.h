// A window bound to the program's start-up and shutdown, shown as the
// program shows it; shared by the activation tests of each library folder.
#pragma once

#include <gtest/gtest.h>

#include "app/qt/window_events.h"
#include "gui_support.h"
#include "measure/state.h"
#include "ui/qt/form1.h"

class ActivatedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::BindWindowEvents(form, state);
    }

    // Shows the window and waits until its first activation has run.
    void showAndActivate()
    {
        form.show();
        // Activation enables the timer last, after any message it shows.
        ASSERT_TRUE(WaitFor([&] { return form.Timer1->isEnabled(); }));
    }

    measure::State state;
    ui::TForm1 form{state};
};
