// Faulty numbers from the device, through the recording library and the real
// window: every value a read delivers (reading, reference status, error code,
// connection state, USB version, product id) takes each of the awkward
// doubles in turn. A case ends in a value text, an error text or the neutral
// display, or in exactly one error box with the timer left off; either way
// the window must show what it says.
//
// Each case starts from a primed display in which every channel shows an
// error text on red with the reference caption "RefN OK", and the header was
// built with version 0, so the header latch stays open and the faulty read is
// taken as a new connection. A display that a failed tick left standing is
// therefore told apart from one the faulty tick wrote.

#include <cfloat>
#include <cmath>
#include <limits>

#include <string>

#include "tests/window/live_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSignallingNaN = std::numeric_limits<double>::signaling_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kTwo63 = 9223372036854775808.0;

const char* const kInvalid = "Ungültige Gleitkommaoperation.";
const char* const kOverflow = "Gleitkommaüberlauf.";

const char* const kPrimedHeader = "Velmorix M3: USB Version 0.00 PID F2DA";
const char* const kHeader = "Velmorix M3: USB Version 2.09 PID F2DA";
const char* const kNeutralHeader = "USB Gerät?";
const char* const kPrimedError = "Prüfsummen Fehler! ";

// Every channel in error (code 2), mark passed, version 0: header built,
// latch left open.
Reading Primed()
{
    Reading r;
    r.connected(1, 62170, 0);
    for (int ch = 0; ch < 8; ++ch)
        r.value(ch, 3).ref(ch, 16).code(ch, 2);
    return r;
}

// The read the fault is put into: a new connection of a model M3, version
// 2.09, every channel at 7 periods, mark not found, no error.
Reading Healthy()
{
    Reading r;
    r.connected(1, 62170, 209);
    for (int ch = 0; ch < 12; ++ch)
        r.value(ch, 7);
    return r;
}

enum class Field { Reading, Status, Code, State, Version, Pid, UnusedSlots };

struct Fault {
    const char* name;
    Field field;
    int ch;  // channel index for reading, status and code
    double value;
    // Outcome: the box's text, or nullptr when the tick completes.
    const char* box;
    // What the window shows afterwards: header, and channel ch's value label
    // and reference caption.
    const char* header;
    const char* shown;
    const char* refCaption;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

Reading WithFault(const Fault& f)
{
    Reading r = Healthy();
    switch (f.field) {
    case Field::Reading:
        r.value(f.ch, f.value);
        break;
    case Field::Status:
        r.ref(f.ch, f.value);
        break;
    case Field::Code:
        r.code(f.ch, f.value);
        break;
    case Field::State:
        r.v[36] = f.value;
        break;
    case Field::Version:
        r.v[37] = f.value;
        break;
    case Field::Pid:
        r.v[38] = f.value;
        break;
    case Field::UnusedSlots:
        for (int slot = 8; slot < 12; ++slot)
            r.value(slot, f.value).ref(slot, f.value).code(slot, f.value);
        r.v[39] = f.value;  // the reserve
        break;
    }
    return r;
}

// Rows by outcome. Channel 2 (index 1, period length 1.0) unless named.
Fault Shows(const char* name, int ch, double reading, const char* text)
{
    return {name, Field::Reading, ch, reading, nullptr, kHeader, text, ch == 0 ? "Ref1?" : "Ref2?"};
}
Fault Status(const char* name, double status, const char* caption)
{
    return {name, Field::Status, 1, status, nullptr, kHeader, "7.000", caption};
}
Fault Code(const char* name, double code) { return {name, Field::Code, 1, code, nullptr, kHeader, "7.000", "Ref2?"}; }
Fault Unplugged(const char* name, double state)
{
    return {name, Field::State, 1, state, nullptr, kNeutralHeader, "Anzeige2", "Ref2?"};
}
Fault Header(const char* name, Field field, double value, const char* header)
{
    return {name, field, 1, value, nullptr, header, "7.000", "Ref2?"};
}
// A failed tick: the box, and whatever the tick had written before it failed.
Fault Fails(const char* name, Field field, double value, const char* box, const char* header, const char* refCaption)
{
    return {name, field, 1, value, box, header, kPrimedError, refCaption};
}

class DeviceFault : public windowtest::LiveWindow, public ::testing::WithParamInterface<Fault> {};

TEST_P(DeviceFault, EndsAsDescribedAndTheWindowShowsIt)
{
    const Fault& f = GetParam();
    const auto boxes = window->answerBoxes();
    start(Primed());
    settle();
    ASSERT_EQ(window->text("USB_DEVICE"), kPrimedHeader);
    ASSERT_EQ(shown(f.ch), kPrimedError);

    if (f.box) {
        library.setValues(WithFault(f).v);
        ASSERT_TRUE(window->waitFor([&] { return boxes->count() >= 1; }));
        EXPECT_EQ(boxes->seen()[0].text, f.box);
        EXPECT_TRUE(boxes->seen()[0].errorIcon);
        // Polling has stopped: no further read, no second box.
        const int reads = library.count("sensorwert");
        ASSERT_TRUE(window->waitIntervals(3));
        EXPECT_EQ(library.count("sensorwert"), reads);
        EXPECT_FALSE(window->timerEnabled());
        EXPECT_EQ(boxes->count(), 1u);
    } else {
        deliver(WithFault(f));
        EXPECT_EQ(boxes->count(), 0u);
        EXPECT_TRUE(window->timerEnabled());
    }

    const std::string n = std::to_string(f.ch + 1);
    EXPECT_EQ(window->text("USB_DEVICE"), f.header);
    EXPECT_EQ(shown(f.ch), f.shown);
    const bool errorText = std::string(f.shown).ends_with("! ");
    EXPECT_EQ(window->valueFontSize(f.ch), errorText ? 18 : 30);
    EXPECT_EQ(window->colour("Fehler" + n), errorText ? measure::kStatusRed : measure::kStatusGreen);
    EXPECT_EQ(window->text("ref_punkt_anfahren" + n), f.refCaption);
    if (!f.box) {
        EXPECT_EQ(window->enabled("ref_punkt_anfahren" + n), std::string(f.header) != kNeutralHeader);
    }

    // A fault that completed its tick leaves nothing behind: a healthy read
    // shows the channel's value again.
    if (!f.box) {
        deliver(Healthy());
        EXPECT_EQ(shown(f.ch), f.ch == 0 ? "0.007" : "7.000");
        EXPECT_EQ(boxes->count(), 0u);
    }
}

const double kMax = DBL_MAX;

INSTANTIATE_TEST_SUITE_P(
    Reading, DeviceFault,
    ::testing::Values(
        // Channel 2, period length 1.0. A quiet NaN passes the arithmetic and
        // is written NAN; only a signalling one fails when it is loaded.
        Shows("NaN", 1, kNaN, "NAN"), Shows("Inf", 1, kInf, "INF"), Shows("MinusInf", 1, -kInf, "-INF"),
        Shows("Max", 1, kMax, "1.79769313486231571E308"), Shows("MinusMax", 1, -kMax, "-1.79769313486231571E308"),
        Shows("Subnormal", 1, kSubnormal, "0.000"), Shows("MinusZero", 1, -0.0, "0.000"),
        Shows("Two63", 1, kTwo63, "9.22337203685477581E18"), Shows("E30", 1, 1e30, "1.00000000000000002E30"),
        Fails("SignallingNaN", Field::Reading, kSignallingNaN, kInvalid, kHeader, "Ref2 OK"),
        // Channel 1, period length 0.001: the product is rounded to double.
        Shows("Ch1Inf", 0, kInf, "INF"), Shows("Ch1MinusInf", 0, -kInf, "-INF"),
        Shows("Ch1Max", 0, kMax, "1.79769313486231556E305"),
        Shows("Ch1Subnormal", 0, kSubnormal, "0.000"),  // underflows to 0, silently
        Shows("Ch1Two63", 0, kTwo63, "9223372036854776.000"), Shows("Ch1E30", 0, 1e30, "1.00000000000000001E27")),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Status, DeviceFault,
                         ::testing::Values(
                             // Pass 2 sets channel 1's caption, then fails on channel 2 before
                             // any value is shown.
                             Fails("NaN", Field::Status, kNaN, kInvalid, kHeader, "Ref2 OK"),
                             // Any status other than 16, 2 and 0 keeps the caption; -0 is 0.
                             Status("Inf", kInf, "Ref2 OK"), Status("MinusInf", -kInf, "Ref2 OK"),
                             Status("Max", kMax, "Ref2 OK"), Status("MinusMax", -kMax, "Ref2 OK"),
                             Status("Subnormal", kSubnormal, "Ref2 OK"), Status("MinusZero", -0.0, "Ref2?"),
                             Status("Two63", kTwo63, "Ref2 OK"), Status("E30", 1e30, "Ref2 OK")),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Code, DeviceFault,
                         ::testing::Values(Fails("NaN", Field::Code, kNaN, kInvalid, kHeader, "Ref2?"),
                                           // Every code outside 1, 2, 3, 5, 7 is no error: the value is shown.
                                           Code("Inf", kInf), Code("MinusInf", -kInf), Code("Max", kMax),
                                           Code("MinusMax", -kMax), Code("Subnormal", kSubnormal),
                                           Code("MinusZero", -0.0), Code("Two63", kTwo63), Code("E30", 1e30)),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(State, DeviceFault,
                         ::testing::Values(Fails("NaN", Field::State, kNaN, kInvalid, kPrimedHeader, "Ref2 OK"),
                                           // Only exactly 1 and 4 are connected: everything else is unplugged.
                                           Unplugged("Inf", kInf), Unplugged("MinusInf", -kInf), Unplugged("Max", kMax),
                                           Unplugged("MinusMax", -kMax), Unplugged("Subnormal", kSubnormal),
                                           Unplugged("MinusZero", -0.0), Unplugged("Two63", kTwo63),
                                           Unplugged("E30", 1e30)),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Version, DeviceFault,
    ::testing::Values(
        // The version text needs minor = v - 100 * major, which is not a
        // number for an infinite or NaN version: comparing it fails.
        Fails("NaN", Field::Version, kNaN, kInvalid, kPrimedHeader, "Ref2 OK"),
        Fails("Inf", Field::Version, kInf, kInvalid, kPrimedHeader, "Ref2 OK"),
        Fails("MinusInf", Field::Version, -kInf, kInvalid, kPrimedHeader, "Ref2 OK"),
        // Finite versions always give a text, however meaningless: major and
        // minor are written as general number texts, and minor of a whole
        // version is its last two digits (DBL_MAX ends in ...368, 2^63 in
        // ...808, the double nearest 1e30 is 1000000000000000019884624838656).
        Header("Max", Field::Version, kMax, "Velmorix M3: USB Version 1.79769313486232E306.68 PID F2DA"),
        Header("MinusMax", Field::Version, -kMax, "Velmorix M3: USB Version -1.79769313486232E306.0-68 PID F2DA"),
        Header("Subnormal", Field::Version, kSubnormal, "Velmorix M3: USB Version 0.04.94065645841247E-324 PID F2DA"),
        Header("MinusZero", Field::Version, -0.0, "Velmorix M3: USB Version 0.00 PID F2DA"),
        Header("Two63", Field::Version, kTwo63, "Velmorix M3: USB Version 9.22337203685478E16.08 PID F2DA"),
        Header("E30", Field::Version, 1e30, "Velmorix M3: USB Version 1E28.56 PID F2DA")),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(ProductId, DeviceFault,
                         ::testing::Values(
                             // NaN fails at the model table; the other ids outside the int64
                             // range fail when they are rounded for the header.
                             Fails("NaN", Field::Pid, kNaN, kInvalid, kPrimedHeader, "Ref2 OK"),
                             Fails("Inf", Field::Pid, kInf, kInvalid, kPrimedHeader, "Ref2 OK"),
                             Fails("MinusInf", Field::Pid, -kInf, kInvalid, kPrimedHeader, "Ref2 OK"),
                             Fails("Max", Field::Pid, kMax, kInvalid, kPrimedHeader, "Ref2 OK"),
                             Fails("MinusMax", Field::Pid, -kMax, kInvalid, kPrimedHeader, "Ref2 OK"),
                             Fails("Two63", Field::Pid, kTwo63, kInvalid, kPrimedHeader, "Ref2 OK"),
                             Fails("E30", Field::Pid, 1e30, kInvalid, kPrimedHeader, "Ref2 OK"),
                             // Unknown ids keep the model name of the primed read.
                             Header("Subnormal", Field::Pid, kSubnormal, "Velmorix M3: USB Version 2.09 PID 0000"),
                             Header("MinusZero", Field::Pid, -0.0, "Velmorix M3: USB Version 2.09 PID 0000"),
                             // The edges of the int64 range: the largest double below 2^63, and -2^63.
                             Header("BelowTwo63", Field::Pid, std::nextafter(kTwo63, 0.0),
                                    "Velmorix M3: USB Version 2.09 PID FC00"),
                             Header("MinusTwo63", Field::Pid, -kTwo63, "Velmorix M3: USB Version 2.09 PID 0000")),
                         [](const auto& p) { return std::string(p.param.name); });

// Slots 9 to 12 and the reserve are written by every read but never used.
INSTANTIATE_TEST_SUITE_P(Unused, DeviceFault,
                         ::testing::Values(Header("NaN", Field::UnusedSlots, kNaN, kHeader),
                                           Header("SignallingNaN", Field::UnusedSlots, kSignallingNaN, kHeader),
                                           Header("Inf", Field::UnusedSlots, kInf, kHeader)),
                         [](const auto& p) { return std::string(p.param.name); });

// The operator zeroes a channel that shows an extreme value; the offset then
// meets the next readings.
struct ZeroCase {
    const char* name;
    double zeroedAt;    // reading shown when Nullen_2 is clicked
    double next;        // reading of the following ticks
    const char* shown;  // what channel 2 shows then, or the box's text
    bool fails;
};

void PrintTo(const ZeroCase& z, std::ostream* os) { *os << z.name; }

class ZeroOnExtremeValue : public windowtest::LiveWindow, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroOnExtremeValue, OffsetMeetsTheNextReading)
{
    const ZeroCase& z = GetParam();
    const auto boxes = window->answerBoxes();
    start(Reading{}.connected(1, 62170).value(1, z.zeroedAt));
    settle();
    // The timer holds still while the operator zeroes: the zero takes the
    // reading shown, and the next tick meets the next reading (a tick in
    // between would meet the zeroed one again).
    window->controls().setTimerEnabled(false);
    window->click("Nullen_2");
    library.setValues(Reading{}.connected(1, 62170).value(1, z.next).v);
    if (std::isnan(z.zeroedAt)) {
        // The zero command's comparison fails; the offset stays and polling goes on.
        ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
        EXPECT_EQ(boxes->seen()[0].text, kInvalid);
        EXPECT_EQ(state.nullpunkt[1], 0.0);
        window->controls().setTimerEnabled(true);
        settle();
        EXPECT_EQ(shown(1), z.shown);
        EXPECT_TRUE(window->timerEnabled());
        return;
    }
    EXPECT_EQ(boxes->count(), 0u);
    window->controls().setTimerEnabled(true);
    if (z.fails) {
        ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
        EXPECT_EQ(boxes->seen()[0].text, z.shown);
        EXPECT_FALSE(window->timerEnabled());
    } else {
        settle();
        EXPECT_EQ(shown(1), z.shown);
        EXPECT_EQ(boxes->count(), 0u);
        // Clearing the zero always brings the bare value back.
        window->click("ce_2");
        deliver(Reading{}.connected(1, 62170).value(1, 5));
        EXPECT_EQ(shown(1), "5.000");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroOnExtremeValue,
                         ::testing::Values(ZeroCase{"MinusMaxThenSame", -kMax, -kMax, "0.000", false},
                                           ZeroCase{"MinusMaxThenLarge", -kMax, 1e308, kOverflow, true},
                                           // An infinite offset swallows every finite reading ...
                                           ZeroCase{"InfThenFinite", kInf, 5, "-INF", false},
                                           // ... and meets the next infinite one as inf - inf.
                                           ZeroCase{"InfThenInf", kInf, kInf, kInvalid, true},
                                           ZeroCase{"NaN", kNaN, 5, "5.000", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
