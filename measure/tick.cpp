// The poll cycle: one run of Timer1Timer every 10 ms.
//
// A tick switches the timer off first and on again last, so ticks never
// overlap. Anything that fails in between (a failure of the floating-point
// rules, or whatever else is thrown) leaves this function at once: the timer
// then stays off and the display stops changing, and the window's dispatcher
// shows the failure.

#include <array>
#include <cmath>
#include <string>

#include "common/fp.h"
#include "common/numbers.h"
#include "measure/channels.h"
#include "measure/device_call.h"
#include "measure/measure.h"
#include "measure/models.h"
#include "measure/shown.h"

namespace measure {

using common::fp::eq;
using common::fp::gt;

namespace {

constexpr std::int32_t kTrue = -1;  // a long bool stores true as all bits set

// The library fills all 40 values before it returns. Until the evaluation
// has scaled them, the slots hold bare readings: so they are marked before
// the call, which may let the window's events through while it writes.
void ReadDevice(State& s, TickValues& t)
{
    s.Periodensensorwert_roh.fill(true);
    auto& P = s.Periodensensorwert;
    auto& R = s.ref_angefahren;
    auto& F = s.Fehlersensor;
    CallDevice(s, s.entry.sensorwert, &P[0], &P[1], &P[2], &P[3], &P[4], &P[5], &P[6], &P[7], &P[8], &P[9], &P[10],
               &P[11], &R[0], &R[1], &R[2], &R[3], &R[4], &R[5], &R[6], &R[7], &R[8], &R[9], &R[10], &R[11], &F[0],
               &F[1], &F[2], &F[3], &F[4], &F[5], &F[6], &F[7], &F[8], &F[9], &F[10], &F[11], &t.USB_Device_verbunden,
               &t.USB_Version_double, &t.PIDNummer, &s.Reserve4);
}

// An unknown product id (0 and 65282 among them) keeps the model name and the
// panel as they were.
void IdentifyModel(State& s, Controls& c)
{
    if (const Model* model = FindModel(s.PID)) {
        s.USB_Geraet = model->name;
        ShowPeriodPanel(s.shown, c, model->periodPanelVisible);
    }
}

// Once per connection: enable the reference buttons and name the device.
// With version 0 the latch stays false, so the next tick in state 1 builds
// the header again.
void BuildHeader(State& s, Controls& c, const TickValues& t)
{
    for (int ch = 0; ch < kChannels; ++ch)
        ShowRefEnabled(s.shown, c, ch, true);
    s.USB_Version_str = VersionText(t.USB_Version_double, s.FormatSettings);
    s.HexString = ProductIdText(s.PID);
    s.USB_ID_Str = HeaderLine(s.USB_Geraet, s.USB_Version_str, s.HexString);
    ShowHeader(s.shown, c, s.USB_ID_Str);
    if (gt(t.USB_Version_double, 0))
        s.mUSB_Device_verbunden1 = kTrue;
}

// No device: put the window back into its neutral display. Model name, panel,
// channel slots, settings and value texts stay as they are.
void ResetDisconnected(State& s, Controls& c)
{
    ForgetLastEvaluation(s);
    ShowHeader(s.shown, c, kNoDeviceHeader);
    for (int ch = 0; ch < kChannels; ++ch)
        ShowRefEnabled(s.shown, c, ch, false);
    s.mUSB_Device_verbunden1 = 0;
    for (int ch = 0; ch < kChannels; ++ch)
        ShowRefCaption(s.shown, c, ch, kChannelRows[ch].refUnknown);
    for (int ch = 0; ch < kChannels; ++ch)
        ShowStatusColour(s.shown, c, ch, kStatusGreen);
    for (int ch = 0; ch < kChannels; ++ch)
        ShowValueFontSize(s.shown, c, ch, kValueFontSize);
    for (int ch = 0; ch < kChannels; ++ch)
        ShowValueCaption(s.shown, c, ch, Showing::Neutral, kChannelRows[ch].neutralValue);
}

}  // namespace

bool IsConnected(double USB_Device_verbunden)
{
    return eq(USB_Device_verbunden, kConnectedNew) || eq(USB_Device_verbunden, kConnected);
}

// major is the integer part of v / 100 and minor = v - 100 * major, both
// exact, so that for a whole v >= 0 minor is v's last two decimal digits and
// never negative. A quotient rounded to double first could round up past the
// true one (v = 56864547462524096 would give major ...241 and minor -4).
// std::fmod gives minor exactly for every v; v - minor is then a multiple of
// 100, exact in the 64-bit mantissa for |v| < 2^64, and so is its quotient,
// which is stored, like any value, as a double.
std::string VersionText(double USB_Version_double, const common::TFormatSettings& settings)
{
    namespace fp = common::fp;
    const fp::Extended v = fp::load(USB_Version_double);
    const double minor = std::fmod(USB_Version_double, 100.0);
    const double major = fp::store(fp::div(fp::sub(v, minor), 100));
    return common::FloatToStr(major, settings) + (gt(minor, 9) ? "." : ".0") + common::FloatToStr(minor, settings);
}

std::string HeaderLine(const std::string& USB_Geraet, const std::string& USB_Version_str, const std::string& HexString)
{
    return USB_Geraet + ": USB Version " + USB_Version_str + " PID " + HexString;
}

std::string ProductIdText(double PID)
{
    const std::string hex = common::IntToHex(common::Round(PID), 4);
    return hex.substr(hex.size() - 4);
}

TickValues Timer1Timer(State& s, Controls& c)
{
    c.setTimerEnabled(false);
    TickValues t;

    // Slot 4, and no other, is cleared before every read; without a bound
    // library it therefore reads 0 on every tick.
    s.Periodensensorwert[3] = 0.0;
    if (s.DLL)
        ReadDevice(s, t);
    s.PID = t.PIDNummer;

    IdentifyModel(s, c);

    if (eq(t.USB_Device_verbunden, kConnectedNew) && s.mUSB_Device_verbunden1 == 0)
        BuildHeader(s, c, t);

    if (IsConnected(t.USB_Device_verbunden))
        EvaluateChannelsUnlessUnchanged(s, c);
    else
        ResetDisconnected(s, c);

    c.setTimerEnabled(true);
    return t;
}

}  // namespace measure
