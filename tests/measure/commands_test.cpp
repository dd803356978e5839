// The channel commands: zero, clear, reference search and period entry.

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "common/failure.h"
#include "tests/measure/fakes.h"

namespace measure::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Commands = TickFixture;

// ---- Zero -------------------------------------------------------------------

// What the last tick did on channel 1 (period length 0.001, zero offset 0.25
// in force), and what the zero command then makes of the offset.
struct ZeroCase {
    const char* name;
    // Runs after the fixture's defaults and the 0.25 offset are in place but before the tick, so
    // it can override either side: the device's answers, or the State, as the unbound case does.
    std::function<void(FakeDevice&, State&)> lastTick;
    // Compared exactly, without tolerance. For a shown value the working value is 1500 * 0.001 +
    // 0.25 = 1.75, and 0.25 - 1.75 gives -1.5. With an error shown it is just 1.5, and 0.25 - 1.5
    // gives -1.25.
    double offsetAfter;
    // Null means the command must succeed; otherwise this is the exact message of the expected
    // Failure, and offsetAfter then states that the offset was left alone.
    const char* failure = nullptr;
};

class Zero : public TickFixture, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(Zero, MovesTheOffsetByWhatTheLastTickLeft)
{
    const ZeroCase& p = GetParam();
    AllChannelsQuiet(4, 63623);
    // Must be set before the tick, because the tick adds the offset into the working value that
    // the zero command later subtracts.
    s.nullpunkt[0] = 0.25;
    p.lastTick(device, s);
    Tick();

    if (p.failure) {
        try {
            Nullen_Click(s, 0);
            // Reached only if nothing was thrown. ADD_FAILURE does not end the test, so the offset
            // checks below still run and show what the command did instead.
            ADD_FAILURE() << "the zero command did not fail";
        } catch (const common::Failure& failure) {
            EXPECT_STREQ(failure.what(), p.failure);
        }
    } else {
        Nullen_Click(s, 0);
    }
    // Checked on both paths: a failing command must not have stored a NaN or a partial result
    // before it threw.
    EXPECT_EQ(s.nullpunkt[0], p.offsetAfter);
    // Zeroing one channel must not leak into its neighbours, whose offsets are still at their
    // default of 0.
    for (int ch = 1; ch < kChannels; ++ch)
        EXPECT_EQ(s.nullpunkt[ch], 0.0) << "channel " << ch + 1;
}

INSTANTIATE_TEST_SUITE_P(LastTick, Zero,
                         ::testing::Values(
                             // Shown 1.5 + 0.25: the new offset is minus the scaled reading.
                             ZeroCase{"ValueShown", [](FakeDevice& d, State&) { d.reading[0] = 1500; }, -1.5},
                             ZeroCase{"NegativeValueShown", [](FakeDevice& d, State&) { d.reading[0] = -2000; }, 2.0},
                             // No offset in the working value: the offset moves by the scaled reading.
                             ZeroCase{"ErrorShown",
                                      [](FakeDevice& d, State&) {
                                          d.reading[0] = 1500;
                                          d.code[0] = 2;
                                      },
                                      -1.25},
                             ZeroCase{"ChannelUntouched",
                                      [](FakeDevice& d, State&) {
                                          d.reading[0] = 1500;
                                          d.code[0] = 1;
                                      },
                                      -1.25},
                             // The bare reading 1500 after a disconnected tick is never subtracted.
                             ZeroCase{"Disconnected",
                                      [](FakeDevice& d, State&) {
                                          d.reading[0] = 1500;
                                          d.connection = 0;
                                      },
                                      0.25},
                             ZeroCase{"LibraryUnbound",
                                      [](FakeDevice&, State& st) {
                                          st.DLL = false;
                                          st.entry = {};
                                      },
                                      0.25},
                             ZeroCase{"ExactlyZeroShown", [](FakeDevice& d, State&) { d.reading[0] = -250; }, 0.25},
                             ZeroCase{"NaNShown", [](FakeDevice& d, State&) { d.reading[0] = kNaN; }, 0.25,
                                      common::kInvalidOp}),
                         [](const ::testing::TestParamInfo<ZeroCase>& p) { return std::string(p.param.name); });

// Sets the working value directly, without a tick, to reach a negative zero: 0.25 - (-0.0) is
// still 0.25, so the offset must come out unchanged.
TEST_F(Commands, ZeroOfMinusZeroLeavesTheOffset)
{
    s.nullpunkt[2] = 0.25;
    s.Periodensensorwert[2] = -0.0;
    Nullen_Click(s, 2);
    EXPECT_EQ(s.nullpunkt[2], 0.25);
    EXPECT_FALSE(std::signbit(s.nullpunkt[2]));
}

// Channel 2 has period length 1.0, so the numbers stay readable. The first tick leaves 10 + 100 =
// 110, and zeroing gives 100 - 110 = -10. Reading 13 then shows 3, and the second zero gives -10 -
// 3 = -13, so repeated zeros build on the offset already in force.
TEST_F(Commands, ZeroedChannelShowsTheChangeSinceTheZeroedTick)
{
    AllChannelsQuiet(4, 63623);
    device.reading[1] = 10.0;
    s.nullpunkt[1] = 100.0;
    Tick();
    Nullen_Click(s, 1);
    Tick();
    EXPECT_EQ(c.valueCaption[1], "0,000");

    device.reading[1] = 13.0;
    Tick();
    EXPECT_EQ(c.valueCaption[1], "3,000");
    Nullen_Click(s, 1);  // zeroes again at the new position
    Tick();
    EXPECT_EQ(c.valueCaption[1], "0,000");
    EXPECT_EQ(s.nullpunkt[1], -13.0);
}

// While an error is shown the working value is the scaled reading alone, here 10, so zeroing
// yields 100 - 10 = 90 instead of -10. The earlier offset of 100 therefore survives in the next
// shown value.
TEST_F(Commands, ZeroWhileAnErrorIsShownKeepsTheEarlierOffset)
{
    AllChannelsQuiet(4, 63623);
    device.reading[1] = 10.0;
    device.code[1] = 2;
    s.nullpunkt[1] = 100.0;
    Tick();
    Nullen_Click(s, 1);
    device.reading[1] = 12.0;
    device.code[1] = 0;
    Tick();
    EXPECT_EQ(c.valueCaption[1], "102,000");  // 12 - 10 + 100
}

// The command changes the offset but not the working value it subtracts. Until a tick renews that
// value, the second call takes away the same 10 again: 0 - 10 = -10, then -10 - 10 = -20.
TEST_F(Commands, TwoZerosWithoutATickSubtractTwice)
{
    AllChannelsQuiet(4, 63623);
    device.reading[1] = 10.0;
    device.code[1] = 2;
    Tick();
    Nullen_Click(s, 1);
    Nullen_Click(s, 1);
    EXPECT_EQ(s.nullpunkt[1], -20.0);
}

// The bare reading of a disconnected tick is skipped only until the channels
// are evaluated again.
TEST_F(Commands, ZeroWorksAgainOnceTheDeviceIsBack)
{
    // Connection state 0 means the tick stores the reading 10 without evaluating the channels, so
    // the zero command below has to leave the offset at 0 although the working value is not zero.
    AllChannelsQuiet(0, 0);
    device.reading[1] = 10.0;
    Tick();
    Nullen_Click(s, 1);
    EXPECT_EQ(s.nullpunkt[1], 0.0);

    device.connection = 4;
    Tick();
    EXPECT_EQ(c.valueCaption[1], "10,000");
    Nullen_Click(s, 1);
    EXPECT_EQ(s.nullpunkt[1], -10.0);
}

// Both operands are finite, but 1.7e308 + 1.7e308 exceeds the largest double, about 1.797e308. The
// command must fail before storing, so the old offset is still there afterwards.
TEST_F(Commands, ZeroFailsWhenTheNewOffsetOverflows)
{
    s.nullpunkt[0] = 1.7e308;
    s.Periodensensorwert[0] = -1.7e308;
    EXPECT_THROW(Nullen_Click(s, 0), common::Failure);
    EXPECT_EQ(s.nullpunkt[0], 1.7e308);
}

// ---- Clear ------------------------------------------------------------------

TEST_F(Commands, ClearShowsTheChannelWithoutOffset)
{
    AllChannelsQuiet(4, 63623);
    device.reading[0] = 1500.0;
    // Status 16 makes the tick add the reference shift. The expected text is 1500 * 0.001 + 0.5 =
    // 2.0, which shows that clearing removes the zero offset but keeps the shift.
    device.status[0] = 16;
    s.Refverschiebung_double[0] = 0.5;
    s.nullpunkt[0] = 7.0;
    s.nullpunkt[1] = 7.0;
    ce_Click(s, 0);
    EXPECT_EQ(s.nullpunkt[0], 0.0);
    EXPECT_EQ(s.nullpunkt[1], 7.0);
    Tick();
    EXPECT_EQ(c.valueCaption[0], "2,000");
}

// ---- Reference search -------------------------------------------------------

class ReferenceCommand : public TickFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ReferenceCommand, ClearsStartsTheSearchAndSetsTheCaption)
{
    const bool bound = GetParam();
    if (!bound) {
        // Flag and entry points are reset together, undoing what BindFakeLibrary set up. Without
        // the library the command must still clear the offset and write the caption; just the
        // device call drops out.
        s.DLL = false;
        s.entry = {};
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        s.nullpunkt[ch] = 3.0;
        // Empties the log for each channel so the comparison covers a single click. The searches
        // in device.refSearches are not cleared and add up for the check after the loop.
        c.calls.clear();
        ref_punkt_anfahrenClick(s, c, ch);
        EXPECT_EQ(s.nullpunkt[ch], 0.0);
        std::vector<Call> expected;
        // The library call is expected before the caption, and both land in the same log, so
        // swapping them fails the test. The channel goes to the library as a 1-based double, and
        // std::to_string formats it here just as the fake does.
        if (bound)
            expected.push_back({"Ref_punkt_anfahren", 0, std::to_string(ch + 1.0)});
        expected.push_back({"ref_punkt_anfahren", ch + 1, "caption=Ref Anfahren"});
        EXPECT_EQ(c.calls, expected);
    }
    if (bound)
        EXPECT_EQ(device.refSearches, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    else
        EXPECT_TRUE(device.refSearches.empty());
}

INSTANTIATE_TEST_SUITE_P(Library, ReferenceCommand, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
    return std::string(p.param ? "Bound" : "Unbound");
});

// Status 2 has a caption of its own, so the tick overwrites the one the click left. Status 1 has
// none, so channel 4 keeps "Ref Anfahren" until a status with a caption arrives.
TEST_F(Commands, NextTickReplacesTheReferenceCaptionOnlyForKnownStatuses)
{
    AllChannelsQuiet(4, 63623);
    device.status[2] = 2;
    device.status[3] = 1;
    ref_punkt_anfahrenClick(s, c, 2);
    ref_punkt_anfahrenClick(s, c, 3);
    Tick();
    EXPECT_EQ(c.refCaption[2], "Ref3 anfahren");
    EXPECT_EQ(c.refCaption[3], "Ref Anfahren");
}

// ---- Period length ----------------------------------------------------------

struct PeriodCase {
    const char* name;
    const char* text;
    char16_t key;     // 0: the focus leaves the edit; else the key typed
    double expected;  // the period length afterwards (it was 1.0)
    // A successful Enter sets the key to 0, which swallows it. If the text is rejected the
    // exception leaves the key at 13, and keys other than Enter pass through unchanged.
    char16_t keyAfter;
    const char* failure = nullptr;
};

class PeriodEntry : public TickFixture, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodEntry, StoresTheTypedLength)
{
    const PeriodCase& p = GetParam();
    c.periodEdit[2] = p.text;
    // A modifiable copy, because the key handler takes the key by reference and the test reads
    // back what it left there.
    char16_t key = p.key;
    const auto enter = [&] {
        if (p.key == 0)
            PeriodenlaengeExit(s, c, 2);
        else
            PeriodenlaengeKeyPress(s, c, 2, key);
    };
    if (p.failure) {
        try {
            enter();
            ADD_FAILURE() << "the entry did not fail";
        } catch (const common::Failure& failure) {
            EXPECT_STREQ(failure.what(), p.failure);
        }
    } else {
        enter();
    }
    EXPECT_EQ(s.Periodenlaenge_double[2], p.expected);
    EXPECT_EQ(key, p.keyAfter);
    // The edit keeps the text as typed: a valid entry is not reformatted and a rejected one is not
    // reset to the old length.
    EXPECT_EQ(c.periodEdit[2], p.text);
    EXPECT_TRUE(c.calls.empty());  // no control is written
    for (int ch = 0; ch < kChannels; ++ch) {
        if (ch != 2) {
            // Channel 1 defaults to 0.001 and the others to 1.0; an entry on channel 3 must leave
            // these as they were.
            EXPECT_EQ(s.Periodenlaenge_double[ch], ch == 0 ? 0.001 : 1.0);
        }
    }
}

// Enter and leaving the edit share the same parsing. Zero and negative lengths are accepted, so
// "-0,001e1" stores -0.01. Other keys do not parse at all, which is why "x" followed by 7 raises
// no failure. A rejected text keeps the old length of 1.0, whether it is malformed or beyond the
// range of a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodEntry,
    ::testing::Values(PeriodCase{"EnterValid", "2,5", 13, 2.5, 0}, PeriodCase{"ExitValid", "2,5", 0, 2.5, 0},
                      PeriodCase{"EnterBlanksAndSign", "  -0,001e1 ", 13, -0.01, 0},
                      PeriodCase{"EnterZero", "0", 13, 0.0, 0},
                      PeriodCase{"OtherKeyDoesNothing", "2,5", u'a', 1.0, u'a'},
                      PeriodCase{"OtherKeyWithInvalidText", "x", u'7', 1.0, u'7'},
                      PeriodCase{"EnterFullStopUnderDecimalComma", "2.5", 13, 1.0, 13,
                                 "'2.5' ist kein gültiger Gleitkommawert"},
                      PeriodCase{"ExitEmpty", "", 0, 1.0, 0, "'' ist kein gültiger Gleitkommawert"},
                      PeriodCase{"EnterOverflow", "1e400", 13, 1.0, 13, "Gleitkommaüberlauf"},
                      PeriodCase{"ExitOverflow", "-2e308", 0, 1.0, 0, "Gleitkommaüberlauf"}),
    [](const ::testing::TestParamInfo<PeriodCase>& p) { return std::string(p.param.name); });

// The length is applied when a reading is scaled, and the zero offset is not rescaled with it: 10
// * 1 + 1 shows 11 at first, and 10 * 2 + 1 shows 21 after the entry.
TEST_F(Commands, NewPeriodLengthTakesEffectWithTheNextTick)
{
    AllChannelsQuiet(4, 63623);
    device.reading[2] = 10.0;
    s.nullpunkt[2] = 1.0;
    Tick();
    EXPECT_EQ(c.valueCaption[2], "11,000");
    c.periodEdit[2] = "2";
    char16_t key = 13;
    PeriodenlaengeKeyPress(s, c, 2, key);
    EXPECT_EQ(s.nullpunkt[2], 1.0);
    Tick();
    EXPECT_EQ(c.valueCaption[2], "21,000");
}

}  // namespace
}  // namespace measure::testing
