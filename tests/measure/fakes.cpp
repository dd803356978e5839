#include "tests/measure/fakes.h"

#include <ostream>

namespace measure::testing {

FakeDevice device;

std::string Call::text() const
{
    return control + (ch > 0 ? std::to_string(ch) : std::string()) + "." + what;
}

void PrintTo(const Call& call, std::ostream* os)
{
    *os << call.text();
}

std::string ColourName(Colour colour)
{
    if (colour == kStatusGreen)
        return "green";
    if (colour == kStatusRed)
        return "red";
    return "rgb(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
           std::to_string(colour.b) + ")";
}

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

void QV_CALL FakeSensorwert(double* P1, double* P2, double* P3, double* P4, double* P5, double* P6,
                    double* P7, double* P8, double* P9, double* P10, double* P11, double* P12,
                    double* R1, double* R2, double* R3, double* R4, double* R5, double* R6,
                    double* R7, double* R8, double* R9, double* R10, double* R11, double* R12,
                    double* F1, double* F2, double* F3, double* F4, double* F5, double* F6,
                    double* F7, double* F8, double* F9, double* F10, double* F11, double* F12,
                    double* Verbunden, double* USB_Version, double* PID, double* Reserve)
{
    device.refs = {P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12,
                   R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12,
                   F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
                   Verbunden, USB_Version, PID, Reserve};
    for (int i = 0; i < 40; ++i)
        device.valuesOnEntry[i] = *device.refs[i];
    for (int slot = 0; slot < kSlots; ++slot) {
        *device.refs[slot] = device.reading[slot];
        *device.refs[12 + slot] = device.status[slot];
        *device.refs[24 + slot] = device.code[slot];
    }
    *Verbunden = device.connection;
    *USB_Version = device.version;
    *PID = device.pid;
    *Reserve = 4711.0;
    ++device.reads;
}

void QV_CALL FakeUSBClose() {}

void QV_CALL FakeRefPunktAnfahren(double Kanal)
{
    device.refSearches.push_back(Kanal);
    if (device.log)
        device.log->push_back({"Ref_punkt_anfahren", 0, std::to_string(Kanal)});
}

}  // namespace

void BindFakeLibrary(State& s)
{
    s.entry.install = &FakeInstall;
    s.entry.sensorwert = &FakeSensorwert;
    s.entry.USBClose = &FakeUSBClose;
    s.entry.Ref_punkt_anfahren = &FakeRefPunktAnfahren;
    s.DLL = true;
}

void TickFixture::SetUp()
{
    common::FormatSettings.ThousandSeparator = U'.';
    device = FakeDevice{};
    device.log = &c.calls;
    SetChannelDefaults(s);
    BindFakeLibrary(s);
}

void TickFixture::TearDown()
{
    device = FakeDevice{};
}

void TickFixture::Tick()
{
    c.calls.clear();
    Timer1Timer(s, c);
}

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
