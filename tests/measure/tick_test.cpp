// The poll cycle: the read, model identification, header latch, disconnected
// reset, and a failing tick leaving the timer off.

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.h"
#include "measure/device_call.h"
#include "tests/measure/fakes.h"

namespace measure::testing {
namespace {

// Drives whole ticks against the scripted fake device and checks the recorded control calls
// together with the State they leave behind. A tick reads the device, picks model name and panel
// from the product id, then branches on the connection state: 1 and 4 evaluate the channels,
// anything else writes the neutral display. State 1 with a zero latch also builds the header
// first. An evaluation whose inputs are unchanged is repeated without touching the channel
// controls, and a failure leaves the timer off. Tests script the global device and the fixture's
// s, then call Tick, which discards the previous recording; a few check the header text functions
// directly.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using PollCycle = TickFixture;

// The library gets plain pointers, so position alone decides what a value means: 0 to 11 are the
// readings, 12 to 23 the reference status, 24 to 35 the codes, 36 to 38 the values of the tick and
// 39 the reserve. Comparing addresses catches two swapped blocks even where their contents are
// equal.
TEST_F(PollCycle, ReadPassesTheFortyReferencesInOrder)
{
    AllChannelsQuiet(4, 63623);
    Tick();

    ASSERT_EQ(device.reads, 1);
    for (int slot = 0; slot < kSlots; ++slot) {
        EXPECT_EQ(device.refs[slot], &s.Periodensensorwert[slot]) << "slot " << slot + 1;
        EXPECT_EQ(device.refs[12 + slot], &s.ref_angefahren[slot]) << "slot " << slot + 1;
        EXPECT_EQ(device.refs[24 + slot], &s.Fehlersensor[slot]) << "slot " << slot + 1;
    }
    EXPECT_EQ(device.refs[39], &s.Reserve4);
    EXPECT_EQ(s.Reserve4, 4711.0);
    // Connection state, version and product id are values of the tick.
    for (int i = 36; i < 39; ++i) {
        // A null pointer would also lie outside the state and pass the range check below, so it is
        // ruled out first.
        ASSERT_NE(device.refs[i], nullptr);
        // The range covers the whole State object, so a pointer to any of its members would fail
        // here, not just one to an expected field.
        EXPECT_FALSE(device.refs[i] >= reinterpret_cast<double*>(&s) &&
                     device.refs[i] < reinterpret_cast<double*>(&s + 1))
            << "reference " << i + 1 << " points into the state";
    }
}

// The observer of calls (the console reader's --record) is told each call
// once it has returned: its entry point, its argument, and the 40 values the
// read wrote, as bits.
TEST_F(PollCycle, TheObserverOfCallsSeesEachCallWithWhatTheReadWrote)
{
    std::vector<DeviceCall> seen;
    s.callObserver = {
        [](void* context, const DeviceCall& call) { static_cast<std::vector<DeviceCall>*>(context)->push_back(call); },
        &seen};
    AllChannelsQuiet(4, 63623);
    // In slots 11 and 12, which are read and never evaluated.
    const std::uint64_t payloadNaN = 0x7ff4000000c0ffeeULL, negativeZero = 0x8000000000000000ULL;
    std::memcpy(&device.reading[10], &payloadNaN, sizeof(double));
    std::memcpy(&device.code[11], &negativeZero, sizeof(double));
    device.status[11] = 16;
    Tick();
    ref_punkt_anfahrenClick(s, c, 2);
    CallDevice(s, s.entry.USBClose);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].entry, DeviceEntry::sensorwert);
    std::array<double, 40> wrote{};
    for (int slot = 0; slot < kSlots; ++slot) {
        wrote[slot] = device.reading[slot];
        wrote[12 + slot] = device.status[slot];
        wrote[24 + slot] = device.code[slot];
    }
    wrote[36] = device.connection;
    wrote[37] = device.version;
    wrote[38] = device.pid;
    wrote[39] = 4711.0;
    EXPECT_EQ(std::memcmp(seen[0].values.data(), wrote.data(), sizeof wrote), 0);
    EXPECT_EQ(seen[1].entry, DeviceEntry::Ref_punkt_anfahren);
    EXPECT_EQ(seen[1].args[0], 3.0);
    EXPECT_EQ(seen[2].entry, DeviceEntry::USBClose);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].tookNs, 0) << i;
        if (i > 0) {
            EXPECT_GE(seen[i].beganNs, seen[i - 1].beganNs + seen[i - 1].tookNs) << i;
        }
    }
    EXPECT_GT(seen[0].beganUtcNs, 1'700'000'000'000'000'000LL);  // a time of this century, not a count from boot
}

TEST_F(PollCycle, OnlySlotFourIsClearedAndTheTickValuesStartAtZero)
{
    AllChannelsQuiet(4, 63623);
    Tick();  // leaves non-zero values behind everywhere
    // One non-zero value in every slot makes a cleared slot stand out from an untouched one.
    s.Periodensensorwert.fill(5.0);

    Tick();

    for (int slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(device.valuesOnEntry[slot], slot == 3 ? 0.0 : 5.0) << "slot " << slot + 1;
    // The first tick received connection state 4 and product id 63623, so zeros here show that
    // these values are set afresh before each read and do not carry over.
    EXPECT_EQ(device.valuesOnEntry[36], 0.0);
    EXPECT_EQ(device.valuesOnEntry[37], 0.0);
    EXPECT_EQ(device.valuesOnEntry[38], 0.0);
}

// The neutral display, control by control, in the order it is written.
std::vector<Call> DisconnectedReset()
{
    // Vectors compare element by element, so the order here is part of the expectation: the header
    // line, then one kind of control after the other over all channels, not channel by channel.
    // That makes 1 + 5 * 8 = 41 calls.
    std::vector<Call> calls{{"USB_DEVICE", 0, "USB Gerät?"}};
    for (int n = 1; n <= kChannels; ++n)
        calls.push_back({"ref_punkt_anfahren", n, "disabled"});
    for (int n = 1; n <= kChannels; ++n)
        calls.push_back({"ref_punkt_anfahren", n, "caption=Ref" + std::to_string(n) + "?"});
    for (int n = 1; n <= kChannels; ++n)
        calls.push_back({"Fehler", n, "colour=green"});
    for (int n = 1; n <= kChannels; ++n)
        calls.push_back({"Anzeige", n, "size=30"});
    for (int n = 1; n <= kChannels; ++n)
        calls.push_back({"Anzeige", n, "caption=Anzeige" + std::to_string(n)});
    return calls;
}

// Adds the timer calls that enclose a completed tick: off before anything else, on as the very
// last step. A tick that fails never reaches the second one.
std::vector<Call> Framed(std::vector<Call> body)
{
    body.insert(body.begin(), {"Timer1", 0, "off"});
    body.push_back({"Timer1", 0, "on"});
    return body;
}

TEST_F(PollCycle, UnboundLibraryShowsTheNeutralDisplayOnEveryTick)
{
    // Both the flag and the entry points are taken away, undoing what the fixture has bound.
    s.DLL = false;
    s.entry = {};
    s.Periodensensorwert[0] = 5.0;
    s.Periodensensorwert[3] = 7.0;
    // With no read the product id stays 0, which matches no model, so this name has to survive the
    // ticks.
    s.USB_Geraet = "Velmorix M1";
    s.mUSB_Device_verbunden1 = -1;

    // The second round shows that the neutral display has no shortcut: it is written in full again
    // although nothing has changed.
    for (int tick = 0; tick < 2; ++tick) {
        Tick();
        EXPECT_EQ(c.calls, Framed(DisconnectedReset())) << "tick " << tick + 1;
    }
    EXPECT_EQ(device.reads, 0);
    EXPECT_EQ(s.PID, 0.0);
    // Slot 4 is cleared even when no read follows, while slot 1 keeps its 5.0.
    EXPECT_EQ(s.Periodensensorwert[3], 0.0);
    EXPECT_EQ(s.Periodensensorwert[0], 5.0);
    EXPECT_EQ(s.mUSB_Device_verbunden1, 0);
    EXPECT_EQ(s.USB_Geraet, "Velmorix M1");
}

TEST_F(PollCycle, DisconnectedResetKeepsSettingsTextsAndSlots)
{
    // State 2 is neither 1 nor 4, so the read takes place but its channels are not evaluated.
    // Product id 0 matches no model, so no Panel1 call appears in the exact list below.
    AllChannelsQuiet(2, 0);
    device.reading[1] = 1234.0;
    // An evaluation would work this offset into the slot, so finding exactly 1234 afterwards shows
    // that the reading was left as delivered.
    s.nullpunkt[1] = 3.0;
    s.Zaehler_str[1] = "9,000";

    Tick();

    EXPECT_EQ(c.calls, Framed(DisconnectedReset()));
    EXPECT_EQ(s.Periodensensorwert[1], 1234.0);  // the bare reading
    EXPECT_EQ(s.nullpunkt[1], 3.0);
    EXPECT_EQ(s.Zaehler_str[1], "9,000");
}

// ---- Model identification -------------------------------------------------

struct ModelCase {
    double pid;
    const char* name;   // expected USB_Geraet
    // A null pointer stands for an unknown product id: the tick must then make no Panel1 call at
    // all, not even one that repeats the current state.
    const char* panel;  // expected Panel1 call, or nullptr for none
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter when a case fails.
void PrintTo(const ModelCase& m, std::ostream* os)
{
    *os << "product id " << m.pid << " -> " << m.name << ", Panel1 " << (m.panel ? m.panel : "untouched");
}

class ModelTable : public TickFixture, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelTable, NamesTheModelAndShowsOrHidesThePanel)
{
    const ModelCase& m = GetParam();
    // A name that no model has, so that a case expecting it back proves the tick did not write the
    // name.
    s.USB_Geraet = "earlier";
    for (double connection : {0.0, 4.0}) {  // identified whether connected or not
        AllChannelsQuiet(connection, m.pid);
        Tick();
        EXPECT_EQ(s.USB_Geraet, m.name);
        EXPECT_EQ(s.PID, m.pid);
        // The two connection states lead to quite different calls on the other controls, so only
        // the panel's are compared. A known model must give exactly one per tick.
        std::vector<Call> panelCalls;
        for (const Call& call : c.calls)
            if (call.control == "Panel1")
                panelCalls.push_back(call);
        if (m.panel)
            EXPECT_EQ(panelCalls, (std::vector<Call>{{"Panel1", 0, m.panel}}));
        else
            EXPECT_TRUE(panelCalls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ByProductId, ModelTable,
                         ::testing::Values(ModelCase{63623, "Velmorix M1", "shown"},
                                           ModelCase{62166, "Velmorix M2", "hidden"},
                                           ModelCase{62170, "Velmorix M3", "shown"},
                                           ModelCase{24577, "Velmorix M4", "shown"},
                                           ModelCase{62167, "Velmorix M5", "shown"}, ModelCase{0, "earlier", nullptr},
                                           ModelCase{65282, "earlier", nullptr}, ModelCase{62168, "earlier", nullptr},
                                           ModelCase{63623.5, "earlier", nullptr}));

TEST_F(PollCycle, UnknownModelKeepsTheLastNameAndPanel)
{
    AllChannelsQuiet(1, 63623);
    Tick();
    // The disconnected tick sets the latch back to 0. Without it the next state 1 would not build
    // a new header.
    AllChannelsQuiet(2, 0);
    Tick();
    AllChannelsQuiet(1, 62166);
    Tick();
    EXPECT_FALSE(c.periodPanelVisible);
    AllChannelsQuiet(2, 0);
    Tick();
    // 65282 is FF02 in hexadecimal and belongs to no model. The header therefore combines the new
    // id with the name left by 62166, and the panel stays hidden as that model left it.
    AllChannelsQuiet(1, 65282);
    Tick();
    EXPECT_FALSE(c.periodPanelVisible);
    EXPECT_EQ(s.USB_Geraet, "Velmorix M2");
    EXPECT_EQ(c.header, "Velmorix M2: USB Version 2.09 PID FF02");
}

// ---- Header and latch -----------------------------------------------------

struct LatchCase {
    double connection;
    // Zero means that the header is still to be built for this connection; a tick that builds it
    // normally stores -1.
    std::int32_t latchBefore;
    double version;
    const char* header;  // the header line after the tick
    std::int32_t latchAfter;
    bool evaluated;  // else the disconnected reset ran
};

// A marker the test itself puts into the header, which no tick writes; finding it afterwards means
// the header was not touched.
constexpr const char* kUnchanged = "before";
constexpr const char* kNoDevice = "USB Gerät?";

void PrintTo(const LatchCase& l, std::ostream* os)
{
    *os << "state " << l.connection << ", latch " << l.latchBefore << ", version " << l.version;
}

class Latch : public TickFixture, public ::testing::WithParamInterface<LatchCase> {};

TEST_P(Latch, DecidesBetweenHeaderEvaluationAndReset)
{
    const LatchCase& l = GetParam();
    AllChannelsQuiet(l.connection, 63623);
    device.version = l.version;
    // Gives channel 1 a caption that tells the branches apart: "2,000" after an evaluation,
    // "Anzeige1" after the reset.
    device.reading[0] = 2000.0;  // channel 1 shows 2,000
    s.mUSB_Device_verbunden1 = l.latchBefore;
    c.header = kUnchanged;

    Tick();

    EXPECT_EQ(c.header, l.header);
    EXPECT_EQ(s.mUSB_Device_verbunden1, l.latchAfter);
    EXPECT_EQ(c.valueCaption[0], l.evaluated ? "2,000" : "Anzeige1");
    // Converted to std::string so that the contents are compared; comparing the const char
    // pointers would compare addresses.
    const bool headerBuilt = std::string(l.header) != kUnchanged && std::string(l.header) != kNoDevice;
    // The buttons are enabled together with building the header, so the count is either all eight
    // or none; an evaluation alone enables nothing.
    int enabled = 0;
    for (const Call& call : c.calls)
        enabled += call.what == "enabled";
    EXPECT_EQ(enabled, headerBuilt ? kChannels : 0);
    EXPECT_TRUE(c.timerEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    StateTimesLatch, Latch,
    ::testing::Values(LatchCase{1, 0, 209, "Velmorix M1: USB Version 2.09 PID F887", -1, true},
                      LatchCase{1, -1, 209, kUnchanged, -1, true},
                      LatchCase{1, 1, 209, kUnchanged, 1, true},  // any non-zero counts as true
                      // Version 0 leaves the latch false: built again next tick.
                      LatchCase{1, 0, 0, "Velmorix M1: USB Version 0.00 PID F887", 0, true},
                      LatchCase{4, 0, 209, kUnchanged, 0, true}, LatchCase{4, -1, 209, kUnchanged, -1, true},
                      LatchCase{2, -1, 209, kNoDevice, 0, false}, LatchCase{0, 0, 209, kNoDevice, 0, false},
                      LatchCase{1.5, 0, 209, kNoDevice, 0, false}, LatchCase{-1, -1, 209, kNoDevice, 0, false}));

TEST_F(PollCycle, HeaderIsBuiltOncePerConnection)
{
    AllChannelsQuiet(1, 62166);
    Tick();
    EXPECT_EQ(c.header, "Velmorix M2: USB Version 2.09 PID F2D6");
    EXPECT_EQ(s.USB_ID_Str, c.header);
    EXPECT_EQ(s.USB_Version_str, "2.09");
    EXPECT_EQ(s.HexString, "F2D6");
    // Panel first, then the eight buttons in order, then the header line.
    ASSERT_GE(c.calls.size(), 11u);
    // Index 0 is the timer going off, so the panel is at 1, the buttons of channels 1 to 8 are at
    // 2 to 9 and the header is at 10. That is why at least 11 calls are required above.
    EXPECT_EQ(c.calls[1], (Call{"Panel1", 0, "hidden"}));
    for (int n = 1; n <= kChannels; ++n)
        EXPECT_EQ(c.calls[static_cast<size_t>(n + 1)], (Call{"ref_punkt_anfahren", n, "enabled"}));
    EXPECT_EQ(c.calls[10], (Call{"USB_DEVICE", 0, "Velmorix M2: USB Version 2.09 PID F2D6"}));

    // Version and id change while the connection stays up. The set latch keeps the old header, so
    // for a while it names a different model than USB_Geraet.
    device.version = 300;
    device.pid = 63623;
    Tick();
    EXPECT_EQ(c.header, "Velmorix M2: USB Version 2.09 PID F2D6");
    EXPECT_EQ(s.USB_Geraet, "Velmorix M1");  // identification still runs

    // One tick in state 2 clears the latch, so the return to state 1 builds the header from the
    // values that hold by then: 300 gives 3.00 and 63623 gives F887.
    device.connection = 2;
    Tick();
    device.connection = 1;
    Tick();
    EXPECT_EQ(c.header, "Velmorix M1: USB Version 3.00 PID F887");
}

TEST_F(PollCycle, HeaderWithoutRecognisedModelStartsWithTheColon)
{
    // No earlier tick has identified a model, so the name in front of the colon is still empty.
    AllChannelsQuiet(1, 65282);
    Tick();
    EXPECT_EQ(c.header, ": USB Version 2.09 PID FF02");
}

TEST_F(PollCycle, StateFourWithoutStateOneNeverBuildsTheHeader)
{
    // State 4 evaluates the channels but neither builds the header nor sets the latch, however
    // many ticks pass; the buttons, enabled only along with the header, stay disabled.
    AllChannelsQuiet(4, 63623);
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    EXPECT_EQ(c.header, "");
    EXPECT_EQ(s.mUSB_Device_verbunden1, 0);
    EXPECT_EQ(c.refEnabled, (std::array<bool, kChannels>{}));
}

// ---- Header texts ---------------------------------------------------------

class Version : public TickFixture, public ::testing::WithParamInterface<std::pair<double, const char*>> {};

TEST_P(Version, Text)  // the dot stays a dot under a decimal comma
{
    EXPECT_EQ(VersionText(GetParam().first, s.FormatSettings), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Examples, Version,
                         ::testing::Values(std::pair{5.0, "0.05"}, std::pair{0.0, "0.00"}, std::pair{100.0, "1.00"},
                                           std::pair{109.0, "1.09"}, std::pair{110.0, "1.10"}, std::pair{200.0, "2.00"},
                                           std::pair{209.0, "2.09"}, std::pair{210.0, "2.10"},
                                           std::pair{1234.0, "12.34"},
                                           // Negative and broken versions follow the same
                                           // rule: minor keeps v's sign and fraction.
                                           std::pair{-209.0, "-2.0-9"}, std::pair{209.5, "2.9,5"},
                                           std::pair{-0.5, "0.0-0,5"}));

// Large whole versions, where v / 100 no longer fits a double's mantissa,
// at and beside powers of two. A quotient rounded to double can pass the
// true one, which made minor negative; major is shown as the general number
// text (15 significant digits).
class LargeVersion : public TickFixture, public ::testing::WithParamInterface<std::pair<double, const char*>> {};

TEST_P(LargeVersion, MinorIsTheLastTwoDigits)
{
    const auto [v, text] = GetParam();
    EXPECT_EQ(VersionText(v, s.FormatSettings), text) << std::fixed << v;
}

INSTANTIATE_TEST_SUITE_P(NearPowersOfTwo, LargeVersion,
                         ::testing::Values(std::pair{56864547462524096.0,
                                                     "568645474625240.96"},  // once "568645474625241.0-4"
                                           std::pair{9007199254740991.0, "90071992547409.91"},            // 2^53 - 1
                                           std::pair{9007199254740992.0, "90071992547409.92"},            // 2^53
                                           std::pair{9007199254740994.0, "90071992547409.94"},            // 2^53 + 2
                                           std::pair{144115188075855872.0, "1,44115188075856E15.72"},     // 2^57
                                           std::pair{9223372036854774784.0, "9,22337203685477E16.84"},    // 2^63 - 1024
                                           std::pair{9223372036854775808.0, "9,22337203685478E16.08"}));  // 2^63

class ProductId : public ::testing::TestWithParam<std::pair<double, const char*>> {};

TEST_P(ProductId, TextIsTheLowSixteenBitsOfTheRoundedId)
{
    EXPECT_EQ(ProductIdText(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Examples, ProductId,
                         ::testing::Values(std::pair{62166.0, "F2D6"}, std::pair{24577.0, "6001"},
                                           std::pair{65282.0, "FF02"}, std::pair{70000.0, "1170"},
                                           std::pair{0.0, "0000"}, std::pair{15.4, "000F"},
                                           std::pair{62166.5, "F2D6"},  // half to even
                                           std::pair{62167.5, "F2D8"}, std::pair{-1.0, "FFFF"}, std::pair{-2.0, "FFFE"},
                                           std::pair{-70000.0, "EE90"}));

TEST(ProductIdText, BeyondTheIntegerRangeFails)
{
    // 1e19 lies above the largest signed 64-bit integer, about 9.22e18, so rounding has no valid
    // result; NaN has none either.
    EXPECT_THROW(ProductIdText(1e19), common::Failure);
    EXPECT_THROW(ProductIdText(kNaN), common::Failure);
}

// States 1 and 4, and nothing else, mean connected; a state that is no
// number fails, as every compare of the tick does.
TEST(IsConnected, StatesOneAndFourOnly)
{
    EXPECT_TRUE(IsConnected(1.0));
    EXPECT_TRUE(IsConnected(4.0));
    for (double state : {0.0, -0.0, 2.0, 3.0, 5.0, -1.0, -4.0, 1.0000000000000002, 3.9999999999999996, 255.0})
        EXPECT_FALSE(IsConnected(state)) << state;
    EXPECT_THROW(IsConnected(kNaN), common::Failure);
}

// ---- A failing tick ---------------------------------------------------------

struct FailureCase {
    const char* name;
    // Runs after the quiet settings are in place, so a case changes only what is needed to make
    // the tick fail.
    std::function<void(FakeDevice&, State&)> arrange;
    const char* message;
};

class FailingTick : public TickFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingTick, EndsTheTickWithTheTimerLeftOff)
{
    AllChannelsQuiet(4, 63623);
    GetParam().arrange(device, s);
    // Written out instead of EXPECT_THROW because the message is checked too. An exception of
    // another type is not caught here and fails the test.
    try {
        Tick();
        ADD_FAILURE() << "the tick did not fail";
    } catch (const common::Failure& failure) {
        EXPECT_STREQ(failure.what(), GetParam().message);
    }
    // The timer goes off before anything that can fail, which is why even a failure early in the
    // tick leaves it off.
    EXPECT_EQ(c.calls.front(), (Call{"Timer1", 0, "off"}));
    EXPECT_FALSE(c.timerSwitchedOnAgain());
    EXPECT_FALSE(c.timerEnabled);
}

const char* const kInvalid = common::kInvalidOp;
const char* const kOverflow = common::kOverflow;

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingTick,
    ::testing::Values(FailureCase{"ConnectionNaN", [](FakeDevice& d, State&) { d.connection = kNaN; }, kInvalid},
                      FailureCase{"PidNaN", [](FakeDevice& d, State&) { d.pid = kNaN; }, kInvalid},
                      FailureCase{"StatusNaN", [](FakeDevice& d, State&) { d.status[2] = kNaN; }, kInvalid},
                      FailureCase{"CodeNaN", [](FakeDevice& d, State&) { d.code[4] = kNaN; }, kInvalid},
                      // A quiet NaN reading is shown as NAN; a signalling one fails when it
                      // is loaded for the scaling.
                      FailureCase{
                          "SignallingNaNReading",
                          [](FakeDevice& d, State&) { d.reading[1] = std::numeric_limits<double>::signaling_NaN(); },
                          kInvalid},
                      FailureCase{"VersionNaN",
                                  [](FakeDevice& d, State&) {
                                      d.connection = 1;
                                      d.version = kNaN;
                                  },
                                  kInvalid},
                      FailureCase{"PidBeyondInt64",
                                  [](FakeDevice& d, State&) {
                                      d.connection = 1;
                                      d.pid = 1e19;
                                  },
                                  kInvalid},
                      FailureCase{"ScaledReadingOverflows",
                                  [](FakeDevice& d, State& st) {
                                      d.reading[5] = 1e300;
                                      st.Periodenlaenge_double[5] = 1e10;
                                  },
                                  kOverflow},
                      FailureCase{"ReferenceShiftOverflows",
                                  [](FakeDevice& d, State& st) {
                                      d.reading[6] = 1.7e308;
                                      d.status[6] = 16;
                                      st.Refverschiebung_double[6] = 1.7e308;
                                  },
                                  kOverflow},
                      FailureCase{"ZeroOffsetOverflows",
                                  [](FakeDevice& d, State& st) {
                                      d.reading[7] = -1.7e308;
                                      st.nullpunkt[7] = -1.7e308;
                                  },
                                  kOverflow}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST_F(PollCycle, FailureStopsTheEvaluationAtThatChannel)
{
    AllChannelsQuiet(4, 63623);
    device.code[4] = kNaN;  // channel 5
    EXPECT_THROW(Tick(), common::Failure);
    for (int n = 1; n <= kChannels; ++n) {
        bool captionSet = false;
        // callsFor also returns size, colour and button calls, so only captions of the value label
        // count. rfind with position 0 looks at the start of the text alone, which makes it a
        // prefix test.
        for (const Call& call : c.callsFor(n))
            captionSet |= call.control == "Anzeige" && call.what.rfind("caption=", 0) == 0;
        // Channels are evaluated in ascending order and each caption is written before the next
        // channel begins: 1 to 4 show their values, while 5 and those after it get none.
        EXPECT_EQ(captionSet, n < 5) << "channel " << n;
    }
}

// ---- A still display ---------------------------------------------------------
//
// A tick whose readings and settings are bit for bit those of the last
// evaluation repeats it without touching a control; anything that differs, or
// anything else that wrote those controls, makes the next tick evaluate again.

using StillDisplay = TickFixture;

// Channel 3 moving away from a value with a zero offset and a reference shift,
// so that the working value differs from the bare reading.
void SettledChannels(FakeDevice& d, State& s)
{
    // Index 2 is display channel 3. The other channels keep their quiet settings, so for them a
    // bare reading left in the slot would be harder to notice.
    d.reading[2] = 1234.0;
    d.status[2] = 16;
    s.Refverschiebung_double[2] = 0.5;
    s.nullpunkt[2] = -100.0;
}

TEST_F(StillDisplay, RepeatsTheLastEvaluationWithoutTouchingAControl)
{
    AllChannelsQuiet(4, 63623);
    SettledChannels(device, s);
    Tick();
    // auto copies the array here; a reference would follow the next tick's changes and compare the
    // state with itself.
    const auto working = s.Periodensensorwert;
    const auto shown = c.valueCaption;
    ASSERT_GT(c.calls.size(), 2u);

    Tick();

    // The model is identified on every tick, the channels left alone.
    EXPECT_EQ(c.calls, Framed({{"Panel1", 0, "shown"}}));
    // A still tick reads the device all the same, since only fresh readings can show that nothing
    // has changed.
    EXPECT_EQ(device.reads, 2);
    // The read has just put the bare readings into these slots, so the tick must restore the
    // working values even though it writes no control.
    EXPECT_EQ(s.Periodensensorwert, working);
    EXPECT_EQ(c.valueCaption, shown);
    for (int ch = 0; ch < kChannels; ++ch)
        EXPECT_FALSE(s.Periodensensorwert_roh[ch]) << "channel " << ch + 1;
}

// The zero command works on the working value the last tick left, repeated or
// not: zeroing after a still tick shows 0 on the next one.
TEST_F(StillDisplay, ZeroingAfterAStillTickZeroesTheDisplay)
{
    AllChannelsQuiet(4, 63623);
    SettledChannels(device, s);
    Tick();
    Tick();

    // If the still tick had left the bare 1234 in the slot, the new offset would miss the shift
    // and the old offset, and the display would not come to 0.
    Nullen_Click(s, 2);
    Tick();

    EXPECT_EQ(s.Periodensensorwert[2], 0.0);
    EXPECT_EQ(c.valueCaption[2], "0,000");
}

struct Change {
    const char* name;
    // Changes one input between two ticks, in the device, the state or the global format settings.
    std::function<void(FakeDevice&, State&)> apply;
};

void PrintTo(const Change& change, std::ostream* os) { *os << change.name; }

class StillDisplayChange : public TickFixture, public ::testing::WithParamInterface<Change> {};

// The second tick is already a still one, so the change has to break an established repetition.
// The recording covers only the tick after the change.
TEST_P(StillDisplayChange, MakesTheNextTickEvaluate)
{
    AllChannelsQuiet(4, 63623);
    SettledChannels(device, s);
    Tick();
    Tick();

    GetParam().apply(device, s);
    Tick();

    // An evaluation writes every channel that shows a value or an error.
    for (int n = 1; n <= kChannels; ++n)
        EXPECT_FALSE(c.callsFor(n).empty()) << "channel " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StillDisplayChange,
    ::testing::Values(Change{"Reading", [](FakeDevice& d, State&) { d.reading[2] = 1235.0; }},
                      Change{"ReadingOfTheLastChannel", [](FakeDevice& d, State&) { d.reading[7] = 1.0; }},
                      Change{"ReadingZeroToMinusZero", [](FakeDevice& d, State&) { d.reading[0] = -0.0; }},
                      Change{"ReferenceStatus", [](FakeDevice& d, State&) { d.status[2] = 2; }},
                      Change{"Code", [](FakeDevice& d, State&) { d.code[5] = 7; }},
                      Change{"ProductId", [](FakeDevice& d, State&) { d.pid = 62166; }},
                      Change{"PeriodLength", [](FakeDevice&, State& st) { st.Periodenlaenge_double[4] = 0.002; }},
                      Change{"ReferenceShift", [](FakeDevice&, State& st) { st.Refverschiebung_double[2] = 0.25; }},
                      Change{"ZeroOffset", [](FakeDevice&, State& st) { ce_Click(st, 2); }},
                      Change{"DecimalPlaces", [](FakeDevice&, State& st) { st.Nachkommastellen[6] = 4; }},
                      Change{"DecimalSeparator",
                             [](FakeDevice&, State& st) { st.FormatSettings.DecimalSeparator = U'.'; }}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// The reference command writes its caption itself; the next read's status
// replaces it even when nothing else changed.
TEST_F(StillDisplay, ReferenceCommandCaptionIsReplacedByTheNextTick)
{
    AllChannelsQuiet(4, 63623);
    Tick();
    Tick();

    // Index 4 is display channel 5. Its readings stay the same, so the command itself must cause
    // the next evaluation; otherwise the tick would count as still and the command's caption would
    // remain.
    ref_punkt_anfahrenClick(s, c, 4);
    ASSERT_EQ(c.refCaption[4], "Ref Anfahren");
    Tick();

    EXPECT_EQ(c.refCaption[4], "Ref5?");
}

// The neutral display overwrites the channels; coming back with the very
// readings of before must show them again.
TEST_F(StillDisplay, AfterADisconnectedTickTheSameReadingsAreShownAgain)
{
    AllChannelsQuiet(4, 63623);
    SettledChannels(device, s);
    Tick();
    const auto shown = c.valueCaption;

    device.connection = 0;
    Tick();
    // Makes sure the neutral display really replaced the caption; otherwise the final comparison
    // would hold without anything being written again.
    ASSERT_EQ(c.valueCaption[2], "Anzeige3");
    device.connection = 4;
    Tick();

    EXPECT_EQ(c.valueCaption, shown);
}

// A failed evaluation has shown only part of its result: the same readings
// fail again rather than being taken as shown.
TEST_F(StillDisplay, AFailedEvaluationIsNotRepeated)
{
    AllChannelsQuiet(4, 63623);
    // Both ticks receive the same NaN, and bit for bit it equals itself. Had the failed tick
    // recorded its inputs as shown, the second would pass as still and not throw, leaving channels
    // 5 to 8 without their values.
    device.code[4] = kNaN;
    EXPECT_THROW(Tick(), common::Failure);
    EXPECT_THROW(Tick(), common::Failure);
}

}  // namespace
}  // namespace measure::testing
