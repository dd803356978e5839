// Whole ticks through the real window and its timer, over a device library
// that delivers scripted readings.

#include <cmath>

#include "tests/window/live_fixture.h"

namespace {

using Display = windowtest::LiveWindow;

TEST_F(Display, ConnectedDeviceNamedOnceAndChannelsShownLive)
{
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, -2.25).value(8, 777));
    settle();
    EXPECT_EQ(window->text("USB_DEVICE"), "Velmorix M3: USB Version 2.09 PID F2DA");
    EXPECT_EQ(window->place("USB_DEVICE").left, 29);
    for (int ch = 1; ch <= 8; ++ch)
        EXPECT_TRUE(window->enabled("ref_punkt_anfahren" + std::to_string(ch))) << ch;
    EXPECT_EQ(shown(0), "1.500");
    EXPECT_EQ(shown(1), "-2.250");
    EXPECT_EQ(shown(2), "0.000");
    EXPECT_EQ(window->valueFontSize(0), 30);
    EXPECT_EQ(window->place("Anzeige1").right(), 531);
    EXPECT_EQ(window->colour("Fehler1"), measure::kStatusGreen);
    EXPECT_TRUE(window->visible("Panel1"));

    // A changed version under the same connection leaves the header alone.
    deliver(Reading{}.connected(1, 62170, 210).value(0, 1501));
    EXPECT_EQ(shown(0), "1.501");
    EXPECT_EQ(window->text("USB_DEVICE"), "Velmorix M3: USB Version 2.09 PID F2DA");

    // Unplugged: the neutral display; plugged in as another model: new header.
    deliver(Reading{}.connected(0, 0, 0));
    EXPECT_EQ(window->text("USB_DEVICE"), "USB Gerät?");
    EXPECT_EQ(shown(0), "Anzeige1");
    EXPECT_FALSE(window->enabled("ref_punkt_anfahren4"));
    deliver(Reading{}.connected(1, 62166, 110).value(0, 42).code(3, 1));
    EXPECT_EQ(window->text("USB_DEVICE"), "Velmorix M2: USB Version 1.10 PID F2D6");
    EXPECT_FALSE(window->visible("Panel1"));
    EXPECT_EQ(shown(0), "42.000");  // M2 readings are not scaled
    EXPECT_EQ(shown(3), "Spannungsfehler! ");
    EXPECT_EQ(window->valueFontSize(3), 18);
    EXPECT_EQ(window->place("Anzeige4").right(), 531);
    EXPECT_EQ(window->colour("Fehler4"), measure::kStatusRed);
    EXPECT_TRUE(window->timerEnabled());
}

TEST_F(Display, ATickShowsHeaderValuesErrorsAndReferenceStates)
{
    start(Reading{}.connected(1, 62170).value(0, 1500).value(1, -2.5).code(2, 2).code(7, 2).ref(3, 16).ref(4, 2));
    settle();
    EXPECT_EQ(shown(0), "1.500");
    EXPECT_EQ(shown(1), "-2.500");
    EXPECT_EQ(shown(2), "Prüfsummen Fehler! ");
    EXPECT_EQ(shown(7), "Prüfsummenfehler! ");
    EXPECT_EQ(window->valueFontSize(2), 18);
    EXPECT_EQ(window->colour("Fehler3"), measure::kStatusRed);
    EXPECT_EQ(window->colour("Fehler1"), measure::kStatusGreen);
    EXPECT_EQ(window->text("ref_punkt_anfahren4"), "Ref4 OK");
    EXPECT_EQ(window->text("ref_punkt_anfahren5"), "Ref5 anfahren");

    deliver(Reading{}.connected(0, 0));
    EXPECT_FALSE(window->enabled("ref_punkt_anfahren1"));
    EXPECT_EQ(window->colour("Fehler3"), measure::kStatusGreen);
}

// A steady display: every tick writes every caption, colour and font size
// again, and nothing is drawn anew.
TEST_F(Display, StillDisplayCausesNoRepaint)
{
    start(Reading{}.connected(1, 62170).value(0, 1500).value(4, 3).code(6, 5).ref(2, 16));
    settle();
    const auto redraws = window->countRedraws();
    // The redraws of the first ticks' changes are over once three ticks in a
    // row caused none.
    long seen = redraws->count();
    int since = library.count("sensorwert");
    ASSERT_TRUE(window->waitFor([&] {
        if (redraws->count() != seen) {
            seen = redraws->count();
            since = library.count("sensorwert");
        }
        return library.count("sensorwert") - since >= 3;
    }));
    const long before = redraws->count();
    const int reads = library.count("sensorwert");
    ASSERT_TRUE(window->waitFor([&] { return library.count("sensorwert") >= reads + 20; }));
    window->pump(5);
    EXPECT_EQ(redraws->count(), before);
}

TEST_F(Display, NotANumberEndsTheTickShowsOneBoxAndStopsPolling)
{
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(1, 62170).value(0, 1000));
    settle();
    ASSERT_EQ(shown(0), "1.000");
    library.setValues(Reading{}.connected(1, 62170).value(0, 2000).code(4, std::nan("")).v);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(boxes->seen()[0].text, "Ungültige Gleitkommaoperation.");
    const int reads = library.count("sensorwert");
    // Three intervals of the timer and more: no read comes.
    EXPECT_FALSE(window->waitFor([&] { return library.count("sensorwert") > reads; }, 100));
    EXPECT_FALSE(window->timerEnabled());
    // Channels before the failing one were evaluated, the rest were not.
    EXPECT_EQ(shown(0), "2.000");
    EXPECT_EQ(boxes->count(), 1u);
}

TEST_F(Display, OverflowingScaledValueEndsTheTick)
{
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(1, 62170));
    settle();
    window->controls().setPeriodText(1, "1e300");
    state.Periodenlaenge_double[1] = 1e300;
    library.setValues(Reading{}.connected(1, 62170).value(1, 1e10).v);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(boxes->seen()[0].text, "Gleitkommaüberlauf.");
    EXPECT_FALSE(window->timerEnabled());
}

}  // namespace
