// What only the Win32 window shows of the missing library, beside the
// activation suite (tests/window/activation_missing_suite.cpp): the
// message is modal to the readout, in front, and the operator's Escape
// answers it.

#include <gtest/gtest.h>

#include "app/win32/window_events.h"
#include "measure/state.h"
#include "tests/win32/win32_support.h"
#include "ui/win32/form1.h"

namespace {

using win32test::WaitFor;

TEST(Win32ActivationWithoutLibrary, TheMessageIsModalToTheReadoutInFrontAndEscapeAnswersIt)
{
    measure::State state;
    ui::TForm1 form{state};
    app::BindWindowEvents(form, state);
    bool readoutEnabledWhileOpen = true;
    win32test::BoxCloser boxes([&] { readoutEnabledWhileOpen = IsWindowEnabled(form.handle()) != FALSE; },
                               win32test::Answer::Escape);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return boxes.count() == 1 && !boxes.answering() && form.Timer1->isEnabled(); }));
    const win32test::SeenBox& box = boxes.seen().front();
    EXPECT_EQ(box.text, "Die Datei \"quellvanz.dll\" wurde nicht gefunden!");
    EXPECT_EQ(box.owner, form.handle());
    EXPECT_FALSE(readoutEnabledWhileOpen);
    EXPECT_TRUE(box.foreground);
    EXPECT_TRUE(box.answeredByKey);
    EXPECT_TRUE(IsWindowEnabled(form.handle()));
    EXPECT_TRUE(win32test::CloseWindow(form.handle()));
}

}  // namespace
