#include "tests/measure/fakes.h"

#include <algorithm>
#include <ostream>

#include "tests/support/number_settings.h"

namespace measure::testing {

// Global because the fake entry points are plain functions that receive no context pointer and
// have to find their answers and the log here.
FakeDevice device;

// Channel 0 marks an entry that belongs to no channel, and its number is left out: "Timer1.off",
// but "Anzeige1.size=18".
std::string Call::text() const { return control + (ch > 0 ? std::to_string(ch) : std::string()) + "." + what; }

void PrintTo(const Call& call, std::ostream* os) { *os << call.text(); }

std::string ColourName(Colour colour)
{
    if (colour == kStatusGreen)
        return "green";
    if (colour == kStatusRed)
        return "red";
    return "rgb(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b) + ")";
}

// Takes a 0-based index and logs it 1-based, as displayed. ADD_FAILURE does not stop the caller,
// so the false result is what keeps the setters from indexing their arrays out of range.
bool RecordingControls::record(const char* control, int ch, std::string what)
{
    if (ch < 0 || ch >= kChannels) {
        ADD_FAILURE() << control << ": channel index " << ch << " out of range";
        return false;
    }
    calls.push_back({control, ch + 1, std::move(what)});
    return true;
}

std::vector<Call> RecordingControls::callsFor(int displayChannel) const
{
    std::vector<Call> result;
    for (const Call& call : calls)
        if (call.ch == displayChannel)
            result.push_back(call);
    return result;
}

// Looks at the current log, which Tick empties first, so after a tick the answer concerns that
// tick alone. It does not check whether an "off" follows the "on".
bool RecordingControls::timerSwitchedOnAgain() const
{
    for (const Call& call : calls)
        if (call.control == "Timer1" && call.what == "on")
            return true;
    return false;
}

void RecordingControls::setTimerEnabled(bool enabled)
{
    calls.push_back({"Timer1", 0, enabled ? "on" : "off"});
    timerEnabled = enabled;
}

void RecordingControls::setHeaderCaption(const std::string& caption)
{
    calls.push_back({"USB_DEVICE", 0, caption});
    header = caption;
}

void RecordingControls::setValueCaption(int ch, const std::string& caption)
{
    if (record("Anzeige", ch, "caption=" + caption))
        valueCaption[ch] = caption;
}

void RecordingControls::setValueFontSize(int ch, int points)
{
    if (record("Anzeige", ch, "size=" + std::to_string(points)))
        valueSize[ch] = points;
}

void RecordingControls::setStatusColour(int ch, Colour colour)
{
    if (record("Fehler", ch, "colour=" + ColourName(colour)))
        statusColour[ch] = colour;
}

void RecordingControls::setRefCaption(int ch, const std::string& caption)
{
    if (record("ref_punkt_anfahren", ch, "caption=" + caption))
        refCaption[ch] = caption;
}

void RecordingControls::setRefEnabled(int ch, bool enabled)
{
    if (record("ref_punkt_anfahren", ch, enabled ? "enabled" : "disabled"))
        refEnabled[ch] = enabled;
}

void RecordingControls::setPeriodPanelVisible(bool visible)
{
    calls.push_back({"Panel1", 0, visible ? "shown" : "hidden"});
    periodPanelVisible = visible;
}

// Reads are not logged. The expectation merely reports a bad index and continues; at() then throws
// instead of reading outside the container.
std::string RecordingControls::periodText(int ch) const
{
    EXPECT_TRUE(ch >= 0 && ch < kChannels) << "periodText: channel index " << ch;
    return periodEdit.at(ch);
}

void RecordingControls::setPeriodText(int ch, const std::string& text)
{
    if (record("Periodenlaenge", ch, "text=" + text))
        periodEdit[ch] = text;
}

namespace {

void QV_CALL FakeInstall(double, double, double*, double*, double*, double*, double*) {}

void FakeSensorwert(::device::SensorwertRefs refs)
{
    using namespace ::device::sensorwert_at;
    // Keeps the addresses themselves, so a test can examine which variables were handed over and
    // not just their contents.
    std::copy(refs.begin(), refs.end(), device.refs.begin());
    // Has to run before the loop below overwrites the targets, or the values the caller passed in
    // would be lost.
    for (std::size_t i = 0; i < refs.size(); ++i)
        device.valuesOnEntry[i] = *refs[i];
    // Readings, statuses and codes each occupy a consecutive block of references, so slot n lies n
    // places after the block's start. The loop fills the slots beyond the eight displayed channels
    // too.
    for (std::size_t slot = 0; slot < device.reading.size(); ++slot) {
        *refs[kReading + slot] = device.reading[slot];
        *refs[kStatus + slot] = device.status[slot];
        *refs[kCode + slot] = device.code[slot];
    }
    *refs[kVerbunden] = device.connection;
    *refs[kUSB_Version] = device.version;
    *refs[kPID] = device.pid;
    *refs[kReserve] = 4711.0;
    ++device.reads;
}

void QV_CALL FakeUSBClose() {}

void QV_CALL FakeRefPunktAnfahren(double Kanal)
{
    device.refSearches.push_back(Kanal);
    // The log is null unless a fixture has attached one. The channel number goes into the text,
    // while the entry's own channel stays 0.
    if (device.log)
        device.log->push_back({"Ref_punkt_anfahren", 0, std::to_string(Kanal)});
}

}  // namespace

void BindFakeLibrary(State& s)
{
    s.entry.install = &FakeInstall;
    s.entry.sensorwert = &::device::SensorwertFrom<&FakeSensorwert>;
    s.entry.USBClose = &FakeUSBClose;
    s.entry.Ref_punkt_anfahren = &FakeRefPunktAnfahren;
    s.DLL = true;
}

void TickFixture::SetUp()
{
    s.FormatSettings = velmorix_test::SettingsWith(U',');
    device = FakeDevice{};
    // Must follow the reset above, which would otherwise wipe the pointer and drop library calls
    // from the log.
    device.log = &c.calls;
    SetChannelDefaults(s);
    BindFakeLibrary(s);
}

// Also drops the pointer to the fixture's log, which would dangle once the fixture is destroyed.
void TickFixture::TearDown() { device = FakeDevice{}; }

void TickFixture::Tick()
{
    // Limits the log to this one tick. The recorded captions, sizes and colours stay, so a test
    // can see what a tick left untouched.
    c.calls.clear();
    Timer1Timer(s, c);
}

// Overwrites every slot, so call it before setting a test's own readings, statuses or codes. With
// state 4 and default offsets, each channel then shows zero.
void TickFixture::AllChannelsQuiet(double connection, double pid)
{
    device.connection = connection;
    device.pid = pid;
    device.version = 209;
    device.reading.fill(0.0);
    device.status.fill(0.0);
    device.code.fill(0.0);
}

}  // namespace measure::testing
