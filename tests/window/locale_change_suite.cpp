// The user's number settings change while the program runs: the window is
// told as the system tells it (Qt's locale change event, WM_SETTINGCHANGE
// "intl" on Windows) and reads the decimal separator anew, and the next
// tick and the next period-length entry use it.

#include "tests/window/live_fixture.h"

namespace {

using windowtest::Key;
using LocaleChange = windowtest::LiveWindow;

TEST_F(LocaleChange, TicksAndEntriesFollowTheNewSeparator)
{
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, 2));
    settle();
    ASSERT_EQ(shown(0), "1.500");

    if (!window->changeDecimalSeparator(U','))
        GTEST_SKIP() << "no settings with a decimal comma can be made here";
    EXPECT_EQ(state.FormatSettings.DecimalSeparator, U',');
    settle();
    EXPECT_EQ(shown(0), "1,500");
    EXPECT_EQ(shown(1), "2,000");
    // The header's version keeps its dot: it is no decimal number.
    EXPECT_EQ(window->text("USB_DEVICE"), "Velmorix M3: USB Version 2.09 PID F2DA");

    type(1, "0,5");
    window->press(Key::Return);
    EXPECT_EQ(state.Periodenlaenge_double[1], 0.5);
    settle();
    EXPECT_EQ(shown(1), "1,000");

    // The edits were filled at activation and are never rewritten, so
    // channel 1's "0.001" is no number any more: leaving the edit untouched
    // shows the conversion error, and the length in force stays.
    ASSERT_EQ(window->text("Periodenlaenge1"), "0.001");
    window->setFocus("Periodenlaenge1");
    window->press(Key::Tab);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(boxes->seen()[0].text, "'0.001' ist kein gültiger Gleitkommawert.");
    EXPECT_EQ(state.Periodenlaenge_double[0], 0.001);
    settle();
    EXPECT_EQ(shown(0), "1,500");

    // And back to the point.
    ASSERT_TRUE(window->changeDecimalSeparator(U'.'));
    EXPECT_EQ(state.FormatSettings.DecimalSeparator, U'.');
    settle();
    EXPECT_EQ(shown(0), "1.500");
    type(1, "0,25");
    window->press(Key::Return);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 2; }));
    EXPECT_EQ(boxes->seen()[1].text, "'0,25' ist kein gültiger Gleitkommawert.");
    EXPECT_EQ(state.Periodenlaenge_double[1], 0.5);
    EXPECT_TRUE(window->timerEnabled());
}

}  // namespace
