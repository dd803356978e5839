// Test doubles for driving whole ticks without widgets: a Controls that
// records every call in order and keeps each control's current value, and a
// fake device library whose entry points are plain functions working on one
// scripted FakeDevice.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/numbers.h"
#include "device/sensorwert_adapter.h"
#include "measure/defaults.h"
#include "measure/measure.h"

namespace measure::testing {

// One recorded control call, e.g. {"Anzeige", 3, "size=18"} for the value
// label of display channel 3. ch is the display channel 1..8, 0 for controls
// that belong to no channel.
struct Call {
    std::string control;
    int ch = 0;
    std::string what;
    std::string text() const;
    friend bool operator==(const Call&, const Call&) = default;
};
void PrintTo(const Call& call, std::ostream* os);

class RecordingControls : public Controls {
public:
    std::vector<Call> calls;

    // Current values, as the window would hold them.
    bool timerEnabled = false;
    std::string header;
    std::array<std::string, kChannels> valueCaption{};
    std::array<int, kChannels> valueSize{};
    std::array<Colour, kChannels> statusColour{};
    std::array<std::string, kChannels> refCaption{};
    std::array<bool, kChannels> refEnabled{};
    bool periodPanelVisible = true;
    std::array<std::string, kChannels> periodEdit{};

    // The calls that touched the label, panel or button of display channel ch.
    std::vector<Call> callsFor(int displayChannel) const;
    bool timerSwitchedOnAgain() const;

    void setTimerEnabled(bool enabled) override;
    void setHeaderCaption(const std::string& caption) override;
    void setValueCaption(int ch, const std::string& caption) override;
    void setValueFontSize(int ch, int points) override;
    void setStatusColour(int ch, Colour colour) override;
    void setRefCaption(int ch, const std::string& caption) override;
    void setRefEnabled(int ch, bool enabled) override;
    void setPeriodPanelVisible(bool visible) override;
    std::string periodText(int ch) const override;
    void setPeriodText(int ch, const std::string& text) override;

private:
    // Records the call; a channel outside 0..7 fails the test.
    bool record(const char* control, int ch, std::string what);
};

std::string ColourName(Colour colour);

// What the fake library delivers on every read, and what it saw.
struct FakeDevice {
    std::array<double, kSlots> reading{};
    std::array<double, kSlots> status{};
    std::array<double, kSlots> code{};
    double connection = 0.0;
    double version = 0.0;
    double pid = 0.0;

    int reads = 0;
    std::array<double*, ::device::kSensorwertValues> refs{};          // the references of the last read
    std::array<double, ::device::kSensorwertValues> valuesOnEntry{};  // what they held when it began
    std::vector<double> refSearches;                                  // arguments of Ref_punkt_anfahren
    std::vector<Call>* log = nullptr;                                 // also logs the library calls here
};

extern FakeDevice device;

// Binds the fake library to s as activation would: DLL true, all four
// entry points resolved.
void BindFakeLibrary(State& s);

// A bound fake library, the channels' start settings, a decimal comma, a
// fresh device.
class TickFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One tick; the recording starts afresh with it.
    void Tick();
    // Every channel reports code 0, reference status 0 and the given state.
    void AllChannelsQuiet(double connection, double pid);

    State s;
    RecordingControls c;
};

}  // namespace measure::testing
