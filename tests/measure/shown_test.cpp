// measure::Shown, the record of what the window shows: after every tick and
// command it holds exactly what the controls were last told, and says of each
// value label whether it shows a value (and the number made into it), an
// error or the neutral display. A tick that fails part way leaves the record
// where it leaves the controls.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/failure.h"
#include "measure/channels.h"
#include "measure/shown.h"
#include "tests/measure/fakes.h"

namespace measure::testing {
namespace {

constexpr double kM1 = 63623;  // Panel1 shown; codes 1 and 3 leave a channel as it was
constexpr double kM2 = 62166;  // Panel1 hidden

// The recording controls start as the window does, so that a control no
// tick has written yet is compared with the window's start too.
class ShownRecord : public TickFixture {
protected:
    void SetUp() override
    {
        TickFixture::SetUp();
        const Shown start = StartShown();
        c.header = start.header;
        for (int ch = 0; ch < kChannels; ++ch) {
            const ChannelShown& channel = start.channels[ch];
            c.valueCaption[ch] = channel.text;
            c.valueSize[ch] = channel.fontSize;
            c.statusColour[ch] = channel.colour;
            c.refCaption[ch] = channel.refCaption;
            c.refEnabled[ch] = channel.refEnabled;
        }
        c.periodPanelVisible = start.periodPanelVisible;
    }

    // Every field of the record against what the controls hold now.
    void ExpectRecordMatchesControls(const std::string& when) const
    {
        const Shown& shown = s.shown;
        EXPECT_EQ(shown.header, c.header) << when;
        EXPECT_EQ(shown.periodPanelVisible, c.periodPanelVisible) << when;
        for (int ch = 0; ch < kChannels; ++ch) {
            const ChannelShown& channel = shown.channels[ch];
            const std::string where = when + ", channel " + std::to_string(ch + 1);
            EXPECT_EQ(channel.text, c.valueCaption[ch]) << where;
            EXPECT_EQ(channel.fontSize, c.valueSize[ch]) << where;
            EXPECT_EQ(channel.colour, c.statusColour[ch]) << where;
            EXPECT_EQ(channel.refCaption, c.refCaption[ch]) << where;
            EXPECT_EQ(channel.refEnabled, c.refEnabled[ch]) << where;
            EXPECT_EQ(channel.number.has_value(), channel.showing == Showing::Value) << where;
        }
    }

    void ExpectValue(int ch, double number) const
    {
        const ChannelShown& channel = s.shown.channels[ch];
        EXPECT_EQ(channel.showing, Showing::Value) << "channel " << ch + 1;
        ASSERT_TRUE(channel.number.has_value()) << "channel " << ch + 1;
        EXPECT_EQ(*channel.number, number) << "channel " << ch + 1;
        EXPECT_EQ(*channel.number, s.Zaehler_double[ch]) << "channel " << ch + 1;
        EXPECT_EQ(channel.text, s.Zaehler_str[ch]) << "channel " << ch + 1;
    }

    void ExpectShowing(int ch, Showing showing, const std::string& text) const
    {
        const ChannelShown& channel = s.shown.channels[ch];
        EXPECT_EQ(channel.showing, showing) << "channel " << ch + 1;
        EXPECT_EQ(channel.text, text) << "channel " << ch + 1;
        EXPECT_FALSE(channel.number.has_value()) << "channel " << ch + 1;
    }
};

TEST_F(ShownRecord, StartsAsTheNeutralDisplayOfTheWindowsStart)
{
    const Shown start = StartShown();
    EXPECT_EQ(start.header, "USB Gerät?");
    EXPECT_TRUE(start.periodPanelVisible);
    for (int ch = 0; ch < kChannels; ++ch) {
        const std::string n = std::to_string(ch + 1);
        const ChannelShown& channel = start.channels[ch];
        EXPECT_EQ(channel.showing, Showing::Neutral);
        EXPECT_EQ(channel.text, "Anzeige " + n);
        EXPECT_FALSE(channel.number.has_value());
        EXPECT_EQ(channel.fontSize, 19);
        EXPECT_EQ(channel.colour, kStatusGreen);
        EXPECT_EQ(channel.refCaption, "Ref" + n + "?");
        EXPECT_FALSE(channel.refEnabled);
    }
    EXPECT_EQ(s.shown.header, start.header);  // the State starts with it
}

// One connection from its start through errors, a still display, the
// reference command, a change of model and the loss of the device: after
// each step the record holds what the controls were told.
TEST_F(ShownRecord, FollowsTheControlsThroughAConnection)
{
    AllChannelsQuiet(1, kM1);
    device.version = 209;
    for (int slot = 0; slot < kChannels; ++slot)
        device.reading[slot] = slot + 1.0;
    device.status[1] = 16;
    Tick();
    ExpectRecordMatchesControls("new connection");
    EXPECT_EQ(s.shown.header, "Velmorix M1: USB Version 2.09 PID F887");
    for (int ch = 0; ch < kChannels; ++ch) {
        EXPECT_TRUE(s.shown.channels[ch].refEnabled);
        ExpectValue(ch, s.Periodensensorwert[ch]);
    }
    EXPECT_EQ(s.shown.channels[0].number, 0.001);  // the reading times the period length 0.001
    EXPECT_EQ(s.shown.channels[1].refCaption, "Ref2 OK");

    // Errors: checksum on channel 1, the sensor on 5; code 1 on an ordinary
    // model leaves channel 3 showing the value it showed.
    device.connection = 4;
    device.code[0] = 2;
    device.code[4] = 5;
    device.code[2] = 1;
    device.reading[2] = 30.0;
    Tick();
    ExpectRecordMatchesControls("errors");
    ExpectShowing(0, Showing::Error, "Prüfsummen Fehler! ");
    ExpectShowing(4, Showing::Error, "Sensor bereit Fehler! ");
    EXPECT_EQ(s.shown.channels[0].colour, kStatusRed);
    EXPECT_EQ(s.shown.channels[4].fontSize, kErrorFontSize);
    ExpectValue(2, 3.0);
    ExpectValue(3, 4.0);

    // The same readings again: no control is written, and the record stays.
    const Shown before = s.shown;
    Tick();
    for (int n = 1; n <= kChannels; ++n)
        EXPECT_TRUE(c.callsFor(n).empty()) << "a still tick wrote to channel " << n;
    ExpectRecordMatchesControls("still");
    EXPECT_EQ(s.shown.channels[2].number, before.channels[2].number);

    ref_punkt_anfahrenClick(s, c, 6);
    ExpectRecordMatchesControls("reference command");
    EXPECT_EQ(s.shown.channels[6].refCaption, "Ref Anfahren");

    // Back to values, on a model without Panel1.
    device.code.fill(0);
    device.pid = kM2;
    Tick();
    ExpectRecordMatchesControls("model M2");
    EXPECT_FALSE(s.shown.periodPanelVisible);
    ExpectValue(0, s.Periodensensorwert[0]);
    ExpectValue(4, 5.0);

    device.connection = 0;
    Tick();
    ExpectRecordMatchesControls("device gone");
    EXPECT_EQ(s.shown.header, "USB Gerät?");
    for (int ch = 0; ch < kChannels; ++ch) {
        ExpectShowing(ch, Showing::Neutral, "Anzeige" + std::to_string(ch + 1));
        EXPECT_EQ(s.shown.channels[ch].fontSize, kValueFontSize);
        EXPECT_FALSE(s.shown.channels[ch].refEnabled);
    }
    EXPECT_FALSE(s.shown.periodPanelVisible);  // the reset leaves the panel as it was

    // Connected again, with code 1 on channel 3: it keeps the neutral
    // display, and no number is claimed for it.
    device.connection = 4;
    device.pid = kM1;
    device.code[2] = 1;
    Tick();
    ExpectRecordMatchesControls("connected again");
    ExpectShowing(2, Showing::Neutral, "Anzeige3");
    ExpectValue(1, s.Periodensensorwert[1]);
}

// The evaluation fails at channel 5's code: channels 1 to 4 show their new
// values, 5 to 8 what the last tick left, and the record says the same.
TEST_F(ShownRecord, AFailedTickLeavesTheChannelsBeforeTheFailureWritten)
{
    AllChannelsQuiet(4, kM1);
    device.code.fill(2);
    Tick();
    device.code.fill(0);
    device.code[4] = std::numeric_limits<double>::quiet_NaN();
    device.reading.fill(2.0);

    EXPECT_THROW(Tick(), common::Failure);

    ExpectRecordMatchesControls("failed tick");
    ExpectValue(0, 0.002);  // channel 1's period length is 0.001
    for (int ch = 1; ch < 4; ++ch)
        ExpectValue(ch, 2.0);
    for (int ch = 4; ch < kChannels; ++ch) {
        ExpectShowing(ch, Showing::Error, kChannelRows[ch].checksumError);
        EXPECT_EQ(s.shown.channels[ch].colour, kStatusRed);
    }
}

// Within a channel too: the zero offset overflows after the value's colour
// and size are written and before its text is, so channel 8 keeps its error
// text on green in the size of a value, on the window and in the record.
TEST_F(ShownRecord, AFailureWithinAChannelLeavesItsWritesBeforeIt)
{
    AllChannelsQuiet(4, kM1);
    device.code[7] = 2;
    Tick();
    device.code[7] = 0;
    device.reading[7] = -1.7e308;
    s.nullpunkt[7] = -1.7e308;

    EXPECT_THROW(Tick(), common::Failure);

    ExpectRecordMatchesControls("failed tick");
    const ChannelShown& channel = s.shown.channels[7];
    EXPECT_EQ(channel.showing, Showing::Error);
    EXPECT_EQ(channel.text, "Prüfsummenfehler! ");
    EXPECT_EQ(channel.colour, kStatusGreen);
    EXPECT_EQ(channel.fontSize, kValueFontSize);
}

}  // namespace
}  // namespace measure::testing
