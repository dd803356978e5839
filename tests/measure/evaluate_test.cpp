// Channel evaluation, driven through whole ticks with the device connected
// (state 4): scaling, reference captions and shift, error codes per channel
// class and product id, write order, and the value texts.

#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/measure/fakes.h"

namespace measure::testing {
namespace {

constexpr double kM1 = 63623;  // an ordinary model: readings scaled, codes 1 and 3 ignored
constexpr double kM2 = 62166;  // readings as delivered, codes 1 and 3 are errors

using Evaluation = TickFixture;

// ---- Error codes ------------------------------------------------------------

// What channel `ch` shows for `code`: an error text, the value, or nothing new.
struct CodeCase {
    int ch;  // display channel 1..8
    double pid;
    double code;
    const char* error;  // the error text, or one of the two markers below
};

constexpr const char* kValue = "<value>";
constexpr const char* kUntouched = "<untouched>";

void PrintTo(const CodeCase& p, std::ostream* os)
{
    *os << "channel " << p.ch << ", product id " << p.pid << ", code " << p.code << " -> " << p.error;
}

class ErrorCode : public TickFixture, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ErrorCode, ShowsErrorValueOrNothing)
{
    const CodeCase& p = GetParam();
    const int i = p.ch - 1;
    AllChannelsQuiet(4, p.pid);
    device.reading[i] = 8.0;
    device.code[i] = p.code;
    s.Periodenlaenge_double[i] = 0.5;
    s.nullpunkt[i] = 0.25;
    s.Zaehler_str[i] = "earlier";
    // What the last tick left on the channel's controls.
    c.valueCaption[i] = "earlier";
    c.valueSize[i] = 99;
    c.statusColour[i] = Colour{1, 2, 3};

    Tick();

    const double scaled = p.pid == kM2 ? 8.0 : 4.0;
    const std::string error = p.error;
    if (error == kValue) {
        const std::string text = p.pid == kM2 ? "8,250" : "4,250";
        EXPECT_EQ(c.callsFor(p.ch).size(), 4u);  // reference caption + colour, size, caption
        EXPECT_EQ(c.valueCaption[i], text);
        EXPECT_EQ(c.valueSize[i], 30);
        EXPECT_EQ(c.statusColour[i], kStatusGreen);
        EXPECT_EQ(s.Periodensensorwert[i], scaled + 0.25);
        EXPECT_EQ(s.Zaehler_str[i], text);
    } else if (error == kUntouched) {
        EXPECT_EQ(c.callsFor(p.ch).size(), 1u);  // the reference caption only
        EXPECT_EQ(c.valueCaption[i], "earlier");
        EXPECT_EQ(c.valueSize[i], 99);
        EXPECT_EQ(c.statusColour[i], (Colour{1, 2, 3}));
        EXPECT_EQ(s.Periodensensorwert[i], scaled);
        EXPECT_EQ(s.Zaehler_str[i], "earlier");
    } else {
        EXPECT_EQ(c.callsFor(p.ch).size(), 4u);
        EXPECT_EQ(c.valueCaption[i], error);
        EXPECT_EQ(c.valueSize[i], 18);
        EXPECT_EQ(c.statusColour[i], kStatusRed);
        EXPECT_EQ(s.Periodensensorwert[i], scaled);  // no zero offset in it
        EXPECT_EQ(s.Zaehler_str[i], "earlier");
    }
    // The other channels show their values as usual.
    for (int n = 1; n <= kChannels; ++n) {
        if (n != p.ch) {
            EXPECT_EQ(c.valueCaption[n - 1], "0,000") << "channel " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChannelsOneToSix, ErrorCode,
    ::testing::Values(CodeCase{1, kM1, 0, kValue}, CodeCase{1, kM1, 1, kUntouched},
                      CodeCase{1, kM2, 1, "Spannungsfehler! "}, CodeCase{1, kM1, 2, "Prüfsummen Fehler! "},
                      CodeCase{1, kM2, 2, "Prüfsummen Fehler! "}, CodeCase{3, kM1, 3, kUntouched},
                      CodeCase{3, kM2, 3, "Geschwindigkeits Fehler! "}, CodeCase{4, kM1, 5, "Sensor bereit Fehler! "},
                      CodeCase{2, kM2, 5, "Sensor bereit Fehler! "}, CodeCase{6, kM1, 7, "Fehler 5V! "},
                      CodeCase{1, kM2, 7, "Fehler 5V! "}, CodeCase{5, kM1, 4, kValue}, CodeCase{5, kM1, 6, kValue},
                      CodeCase{5, kM1, 16, kValue}, CodeCase{2, kM1, 2.5, kValue}, CodeCase{2, kM1, -2, kValue},
                      CodeCase{2, kM1, -0.0, kValue}));

INSTANTIATE_TEST_SUITE_P(ChannelSeven, ErrorCode,
                         ::testing::Values(CodeCase{7, kM1, 7, kValue}, CodeCase{7, kM2, 7, kValue},
                                           CodeCase{7, kM1, 1, kUntouched}, CodeCase{7, kM2, 1, "Spannungsfehler! "},
                                           CodeCase{7, kM1, 2, "Prüfsummen Fehler! "}, CodeCase{7, kM1, 3, kUntouched},
                                           CodeCase{7, kM2, 3, "Geschwindigkeits Fehler! "},
                                           CodeCase{7, kM1, 5, "Sensor bereit Fehler! "}));

INSTANTIATE_TEST_SUITE_P(ChannelEight, ErrorCode,
                         ::testing::Values(CodeCase{8, kM1, 7, kValue}, CodeCase{8, kM2, 7, kValue},
                                           CodeCase{8, kM1, 1, kUntouched}, CodeCase{8, kM2, 1, "Spannungsfehler! "},
                                           CodeCase{8, kM1, 2, "Prüfsummenfehler! "},
                                           CodeCase{8, kM2, 2, "Prüfsummenfehler! "}, CodeCase{8, kM1, 3, kUntouched},
                                           CodeCase{8, kM2, 3, "Geschwindigkeitsfehler! "},
                                           CodeCase{8, kM1, 5, "Sensor bereit Fehler! "}));

// Pass by pass, channel by channel; an error in the order size, caption,
// colour, a value in the order colour, size, caption.
TEST_F(Evaluation, WritesInPassOrderAndControlOrder)
{
    AllChannelsQuiet(4, kM1);
    device.status = {16, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    device.code = {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Tick();

    std::vector<Call> expected{{"Timer1", 0, "off"}, {"Panel1", 0, "shown"}};
    expected.push_back({"ref_punkt_anfahren", 1, "caption=Ref1 OK"});
    expected.push_back({"ref_punkt_anfahren", 2, "caption=Ref2 anfahren"});
    expected.push_back({"ref_punkt_anfahren", 3, "caption=Ref3?"});
    for (int n = 5; n <= kChannels; ++n)
        expected.push_back({"ref_punkt_anfahren", n, "caption=Ref" + std::to_string(n) + "?"});
    expected.push_back({"Anzeige", 1, "size=18"});
    expected.push_back({"Anzeige", 1, "caption=Prüfsummen Fehler! "});
    expected.push_back({"Fehler", 1, "colour=red"});
    for (int n = 2; n <= kChannels; ++n) {
        if (n == 3)
            continue;  // code 1 on an ordinary model: untouched
        expected.push_back({"Fehler", n, "colour=green"});
        expected.push_back({"Anzeige", n, "size=30"});
        expected.push_back({"Anzeige", n, "caption=0,000"});
    }
    expected.push_back({"Timer1", 0, "on"});
    EXPECT_EQ(c.calls, expected);
}

TEST_F(Evaluation, ChannelShowingAnErrorReturnsToItsValue)
{
    AllChannelsQuiet(4, kM1);
    device.reading[4] = 3.0;
    device.code[4] = 5;
    Tick();
    EXPECT_EQ(c.valueCaption[4], "Sensor bereit Fehler! ");
    device.code[4] = 0;
    Tick();
    EXPECT_EQ(c.valueCaption[4], "3,000");
    EXPECT_EQ(c.valueSize[4], 30);
    EXPECT_EQ(c.statusColour[4], kStatusGreen);
}

// ---- Reference status -------------------------------------------------------

struct RefCase {
    int ch;
    double pid;
    double status;
    const char* caption;  // nullptr: the caption stays as it was
    bool shifted;
};

void PrintTo(const RefCase& p, std::ostream* os)
{
    *os << "channel " << p.ch << ", product id " << p.pid << ", status " << p.status << " -> "
        << (p.caption ? p.caption : "caption unchanged") << (p.shifted ? ", shifted" : "");
}

class Reference : public TickFixture, public ::testing::WithParamInterface<RefCase> {};

TEST_P(Reference, CaptionAndShift)
{
    const RefCase& p = GetParam();
    const int i = p.ch - 1;
    AllChannelsQuiet(4, p.pid);
    device.reading[i] = 2.0;
    device.status[i] = p.status;
    s.Periodenlaenge_double[i] = 1.0;
    s.Refverschiebung_double[i] = 0.25;
    c.refCaption[i] = "Ref Anfahren";

    Tick();

    EXPECT_EQ(c.refCaption[i], p.caption ? p.caption : "Ref Anfahren");
    EXPECT_EQ(c.valueCaption[i], p.shifted ? "2,250" : "2,000");
    EXPECT_EQ(s.Periodensensorwert[i], p.shifted ? 2.25 : 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, Reference,
    ::testing::Values(RefCase{1, kM1, 16, "Ref1 OK", true}, RefCase{1, kM1, 2, "Ref1 anfahren", false},
                      RefCase{1, kM1, 0, "Ref1?", false}, RefCase{1, kM1, -0.0, "Ref1?", false},
                      RefCase{1, kM1, 1, nullptr, false}, RefCase{1, kM1, 15, nullptr, false},
                      RefCase{4, kM1, 16, "Ref4 OK", true}, RefCase{6, kM2, 2, "Ref6 anfahren", false},
                      RefCase{8, kM1, 16, "Ref8 OK", true}, RefCase{8, kM1, 0, "Ref8?", false},
                      RefCase{8, kM1, 2, "Ref8 anfahren", false}, RefCase{8, kM1, 3, nullptr, false}));

// Product id 65282 counts as a passed reference mark on channel 8 only.
INSTANTIATE_TEST_SUITE_P(ProductId65282, Reference,
                         ::testing::Values(RefCase{8, 65282, 0, "Ref8 OK", true}, RefCase{8, 65282, 2, "Ref8 OK", true},
                                           RefCase{8, 65282, 7, "Ref8 OK", true}, RefCase{7, 65282, 0, "Ref7?", false},
                                           RefCase{1, 65282, 0, "Ref1?", false}));

// ---- Values -----------------------------------------------------------------

TEST_F(Evaluation, ScaledShiftedAndOffsetValue)
{
    AllChannelsQuiet(4, kM1);
    device.reading[0] = 1500.0;
    device.status[0] = 16;
    s.nullpunkt[0] = -0.5;
    Tick();
    EXPECT_EQ(c.valueCaption[0], "1,000");
    EXPECT_EQ(s.Periodensensorwert[0], 1.0);
}

TEST_F(Evaluation, ModelM2UsesTheReadingsAsDelivered)
{
    AllChannelsQuiet(4, kM2);
    device.reading[0] = 1500.0;
    device.reading[1] = 7.0;
    s.Periodenlaenge_double[1] = 3.0;
    Tick();
    EXPECT_EQ(c.valueCaption[0], "1500,000");
    EXPECT_EQ(c.valueCaption[1], "7,000");
}

// reading × period length + reference shift + zero offset, each step stored
// as a double: 1 + 10^16 rounds to 10^16 before the offset takes it away
// again. Adding shift and offset first, or keeping the sum in extended
// precision, would show 1.
TEST_F(Evaluation, EachStepIsStoredBeforeTheNext)
{
    AllChannelsQuiet(4, kM1);
    device.reading[1] = 1.0;
    device.status[1] = 16;
    s.Refverschiebung_double[1] = 1e16;
    s.nullpunkt[1] = -1e16;
    Tick();
    EXPECT_EQ(c.valueCaption[1], "0,000");
}

TEST_F(Evaluation, PeriodLengthZeroLeavesShiftAndOffset)
{
    AllChannelsQuiet(4, kM1);
    device.reading[2] = 12345.0;
    device.status[2] = 16;
    s.Periodenlaenge_double[2] = 0.0;
    s.Refverschiebung_double[2] = 0.5;
    s.nullpunkt[2] = 1.0;
    Tick();
    EXPECT_EQ(c.valueCaption[2], "1,500");
}

struct TextCase {
    double reading;  // model M2, so shown as delivered
    const char* text;
};

void PrintTo(const TextCase& p, std::ostream* os) { *os << p.reading << " -> " << p.text; }

class ValueText : public TickFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ValueText, FixedPointWithThreeDecimals)
{
    AllChannelsQuiet(4, kM2);
    device.reading[1] = GetParam().reading;
    Tick();
    EXPECT_EQ(c.valueCaption[1], GetParam().text);
    EXPECT_EQ(s.Zaehler_str[1], GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Edges, ValueText,
                         ::testing::Values(TextCase{-0.0004, "0,000"}, TextCase{-0.0, "0,000"},
                                           TextCase{-1.5, "-1,500"}, TextCase{0.0625, "0,063"},
                                           TextCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
                                           // Precision 18 leaves no room for a 19th integer digit.
                                           TextCase{999999999999999872.0, "999999999999999872,000"},
                                           TextCase{1e18, "1E18"}, TextCase{-1e18, "-1E18"},
                                           TextCase{1.5e20, "1,5E20"}));

TEST_F(Evaluation, DecimalPlacesComeFromTheChannel)
{
    AllChannelsQuiet(4, kM2);
    device.reading[3] = 2.5;
    s.Nachkommastellen[3] = 0;
    device.reading[4] = 2.5;
    s.Nachkommastellen[4] = 5;
    Tick();
    EXPECT_EQ(c.valueCaption[3], "3");
    EXPECT_EQ(c.valueCaption[4], "2,50000");
}

// A still value keeps its text only while what the text is made of stays:
// its decimal places and the decimal separator.
TEST_F(Evaluation, TextOfAStillValueFollowsDecimalPlacesAndSeparator)
{
    AllChannelsQuiet(4, kM2);
    device.reading[5] = 2.5;
    s.Nachkommastellen[5] = 3;
    Tick();
    EXPECT_EQ(c.valueCaption[5], "2,500");
    s.Nachkommastellen[5] = 1;
    Tick();
    EXPECT_EQ(c.valueCaption[5], "2,5");
    s.FormatSettings.DecimalSeparator = U'.';
    Tick();
    EXPECT_EQ(c.valueCaption[5], "2.5");
    EXPECT_EQ(s.Zaehler_str[5], "2.5");
}

// ---- Slots 9 to 12 ----------------------------------------------------------

TEST_F(Evaluation, SlotsNineToTwelveAreNeverTouched)
{
    AllChannelsQuiet(4, kM1);
    for (int slot = 8; slot < kSlots; ++slot) {
        device.reading[slot] = 777.0;
        device.status[slot] = 16;
        device.code[slot] = 2;
    }
    Tick();
    for (const Call& call : c.calls)  // the recorder also fails on a channel index beyond 7
        EXPECT_EQ(call.what.find("777"), std::string::npos) << call.text();
    for (int slot = 8; slot < kSlots; ++slot) {
        EXPECT_EQ(s.Periodensensorwert[slot], 777.0);
        EXPECT_EQ(s.Fehlersensor[slot], 2.0);
    }
}

TEST_F(Evaluation, ReadingsNeverAccumulateFromTickToTick)
{
    AllChannelsQuiet(4, kM1);
    device.reading[0] = 2000.0;
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    EXPECT_EQ(c.valueCaption[0], "2,000");
}

}  // namespace
}  // namespace measure::testing
