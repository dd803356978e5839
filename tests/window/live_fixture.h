// The real window, activated with the recording device library beside the
// test program, so that its own 10 ms timer drives whole ticks over scripted
// readings; whatever the toolkit.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "measure/state.h"
#include "tests/libs/recorder.h"
#include "tests/window/driver.h"

namespace windowtest {

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.reset();
        window->bindWindowEvents(state);
    }

    void start(const Reading& first)
    {
        library.setValues(first.v);
        ASSERT_TRUE(window->show());
        // The first activation binds the library.
        ASSERT_TRUE(window->waitFor([&] { return state.DLL; }));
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
        ASSERT_TRUE(window->waitFor([&] { return library.count("sensorwert") >= reads + 2; }));
        window->pump(5);
    }

    // Replaces the text of a period-length edit as an operator would: into
    // it, all of it selected, deleted, typed over.
    void type(int ch, const std::string& text)
    {
        const std::string edit = "Periodenlaenge" + std::to_string(ch + 1);
        window->setFocus(edit);
        window->selectAll(edit);
        window->press(Key::Backspace);
        window->type(text);
    }

    std::string shown(int ch) const { return window->text("Anzeige" + std::to_string(ch + 1)); }

    RecorderControl library{RECORDER_PATH};
    measure::State state;
    std::unique_ptr<Driver> window = MakeDriver(state);
};

}  // namespace windowtest
