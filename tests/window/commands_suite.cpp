// The operator's commands through the real window: buttons clicked, numbers
// typed, focus moved, while the timer polls the recording device library.

#include <cmath>

#include "tests/window/live_fixture.h"

namespace {

using windowtest::Key;
using Commands = windowtest::LiveWindow;

TEST_F(Commands, ZeroThenClear)
{
    start(Reading{}.connected(1, 62170).value(0, 1500));
    settle();
    ASSERT_EQ(shown(0), "1.500");
    window->click("Nullen_1");
    settle();
    EXPECT_EQ(shown(0), "0.000");
    deliver(Reading{}.connected(1, 62170).value(0, 1600));
    EXPECT_EQ(shown(0), "0.100");
    window->click("ce_1");
    settle();
    EXPECT_EQ(shown(0), "1.600");
}

TEST_F(Commands, ReferenceSearchOnChannelEight)
{
    start(Reading{}.connected(1, 62170).value(7, 5).ref(7, 0));
    settle();
    state.nullpunkt[7] = 3.0;
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 1));
    window->click("ref_punkt_anfahren8");
    ASSERT_EQ(library.count("Ref_punkt_anfahren"), 1);
    EXPECT_EQ(library.refChannel(0), 8.0);
    EXPECT_EQ(state.nullpunkt[7], 0.0);
    EXPECT_EQ(window->text("ref_punkt_anfahren8"), "Ref Anfahren");
    settle();  // status 1: the caption stays
    EXPECT_EQ(window->text("ref_punkt_anfahren8"), "Ref Anfahren");
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 2));
    EXPECT_EQ(window->text("ref_punkt_anfahren8"), "Ref8 anfahren");
    deliver(Reading{}.connected(1, 62170).value(7, 5).ref(7, 16));
    EXPECT_EQ(window->text("ref_punkt_anfahren8"), "Ref8 OK");
}

TEST_F(Commands, EnterTakesThePeriodLengthAndGoesNoFurther)
{
    start(Reading{}.connected(1, 62170).value(2, 10));
    type(2, "0.25");
    window->press(Key::Return);
    EXPECT_EQ(state.Periodenlaenge_double[2], 0.25);
    EXPECT_EQ(window->text("Periodenlaenge3"), "0.25");
    EXPECT_EQ(window->focused(), "Periodenlaenge3");
    settle();
    EXPECT_EQ(shown(2), "2.500");
}

struct Entry {
    char32_t separator;
    const char* typed;
    double taken;       // NAN: rejected
    const char* error;  // the box's text when rejected
};

class PeriodEntry : public Commands, public ::testing::WithParamInterface<Entry> {};

TEST_P(PeriodEntry, EnterAcceptsOrRejectsAsTheLocaleSays)
{
    const Entry& e = GetParam();
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(1, 62170));
    state.FormatSettings.DecimalSeparator = e.separator;
    state.Periodenlaenge_double[4] = 7.0;
    type(4, e.typed);
    window->press(Key::Return);
    if (std::isnan(e.taken)) {
        ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
        EXPECT_EQ(boxes->seen()[0].text, e.error);
        EXPECT_EQ(boxes->seen()[0].title, window->programName());
        EXPECT_EQ(state.Periodenlaenge_double[4], 7.0);
    } else {
        EXPECT_EQ(state.Periodenlaenge_double[4], e.taken);
        EXPECT_EQ(boxes->count(), 0u);
    }
    EXPECT_EQ(window->text("Periodenlaenge5"), e.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, PeriodEntry,
    ::testing::Values(Entry{U',', "0,5", 0.5, ""}, Entry{U',', "0.5", NAN, "'0.5' ist kein gültiger Gleitkommawert."},
                      Entry{U'.', "0.5", 0.5, ""}, Entry{U'.', "0,5", NAN, "'0,5' ist kein gültiger Gleitkommawert."},
                      Entry{U'.', "  -2e-3 ", -0.002, ""}, Entry{U'.', "1e400", NAN, "Gleitkommaüberlauf."},
                      Entry{U'.', "abc", NAN, "'abc' ist kein gültiger Gleitkommawert."}));

TEST_F(Commands, TabOutOfAnEmptiedEditShowsTheErrorAndKeepsTheLength)
{
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(1, 62170));
    type(0, "");
    window->press(Key::Tab);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(boxes->seen()[0].text, "'' ist kein gültiger Gleitkommawert.");
    EXPECT_EQ(state.Periodenlaenge_double[0], 0.001);
    // The box taking the focus is no second leave; the ticks go on.
    settle();
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_TRUE(window->timerEnabled());
}

TEST_F(Commands, LosingTheActivationRunsNoConversion)
{
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(1, 62170));
    type(6, "kaputt");
    ASSERT_TRUE(window->switchAwayAndBack());
    settle();
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(state.Periodenlaenge_double[6], 1.0);
}

TEST_F(Commands, PanelHiddenByATickTakesTheFocusedEditsTextInsideTheTick)
{
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(0, 0));
    settle();
    type(3, "x");
    // Model M2 hides the period-length edits; the edit's leave runs inside
    // that tick, its error is shown from there, and the tick goes on.
    library.setValues(Reading{}.connected(1, 62166).value(0, 3).v);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(boxes->seen()[0].text, "'x' ist kein gültiger Gleitkommawert.");
    settle();
    EXPECT_FALSE(window->visible("Panel1"));
    EXPECT_EQ(window->text("USB_DEVICE"), "Velmorix M2: USB Version 2.09 PID F2D6");
    EXPECT_EQ(shown(0), "3.000");
    EXPECT_TRUE(window->timerEnabled());
    EXPECT_EQ(boxes->count(), 1u);
}

// A close that arrives while a tick waits inside an error box (here one from
// the focus-leave handler the tick runs) closes the device; the tick, going
// on afterwards, must not switch the timer on again.
TEST_F(Commands, NoReadFollowsACloseHandledInsideTheBoxOfATick)
{
    const auto boxes = window->answerBoxes([&] { window->close(); });
    start(Reading{}.connected(0, 0));
    settle();
    type(3, "x");
    library.setValues(Reading{}.connected(1, 62166).v);
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    ASSERT_EQ(library.count("USBClose"), 1);
    const int reads = library.count("sensorwert");
    EXPECT_FALSE(window->waitFor([&] { return library.count("sensorwert") > reads; }, 300));
    EXPECT_EQ(library.count("sensorwert after USBClose"), 0);
    EXPECT_FALSE(window->timerEnabled());
}

}  // namespace
