// The window bound to the program's start-up and shutdown and shown as the
// program shows it, over whatever device library lies beside the test
// program: each activation suite's program lies in a folder of its own, with
// the full recording library (bound), one without "install" (partial) or
// none (missing).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "measure/state.h"
#include "tests/window/driver.h"

namespace windowtest {

class Activation : public ::testing::Test {
protected:
    void SetUp() override { window->bindWindowEvents(state); }

    // Shows the window and waits until its first activation has run; it
    // switches the timer on last, after any message it shows.
    void showAndActivate()
    {
        window->showOnly();
        ASSERT_TRUE(window->waitFor([&] { return window->timerEnabled(); }));
    }

    measure::State state;
    std::unique_ptr<Driver> window = MakeDriver(state);
};

}  // namespace windowtest
