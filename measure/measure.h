// One tick, the channel evaluation and the operator's channel commands.
//
// These functions hold no widget code: they work on the State and talk to the
// window only through Controls, so a test or a benchmark can drive them with a
// recording Controls. Beside every write they note in the State's Shown what
// the window now shows (measure/shown.h), for the faces that have no window. Channels are given by index 0..7 (display channel 1..8).
#pragma once

#include <string>

#include "measure/controls.h"
#include "measure/state.h"

namespace measure {

// The values a read delivers besides the channel slots; they live for one
// tick and are 0 unless the library wrote them.
struct TickValues {
    double USB_Device_verbunden = 0.0;  // connection state
    double USB_Version_double = 0.0;
    double PIDNummer = 0.0;
};

// Connection states of a read: 1 and 4 mean connected; 1 also announces a
// new connection, so only 1 builds the header. Anything else is not connected.
inline constexpr double kConnectedNew = 1;
inline constexpr double kConnected = 4;
// Whether a read's connection state means connected, compared as the tick
// compares it: a state that is not a number fails ("Ungültige
// Gleitkommaoperation").
bool IsConnected(double USB_Device_verbunden);

// The 10 ms poll: read the device, identify the model, build the header once
// per connection, then evaluate the channels (unless nothing has changed
// since the last evaluation) or reset the display. Returns what the read
// delivered besides the slots: the window has no use for it, the console
// reader reports the connection state.
TickValues Timer1Timer(State& s, Controls& c);

// Turns this tick's readings into the eight displayed channels.
void EvaluateChannels(State& s, Controls& c);

// EvaluateChannels, unless everything it depends on is bit for bit what the
// last complete evaluation started from: then it would compute the same
// working values and write the same texts, colours and sizes into controls
// that still show them, so the working values it left are taken back and no
// control is touched. A still display costs a tick no more than its read.
void EvaluateChannelsUnlessUnchanged(State& s, Controls& c);
// Whatever else writes the controls that the evaluation writes (the
// disconnected reset, the reference command) calls this, so that the next
// tick evaluates again.
void ForgetLastEvaluation(State& s);

// The header line and its two number texts.
// Model name, USB version text and product id text, as in
// "Velmorix M2: USB Version 2.09 PID F2D6"; an empty model name leaves the
// line beginning with the colon.
std::string HeaderLine(const std::string& USB_Geraet, const std::string& USB_Version_str, const std::string& HexString);
// USB version, delivered as major * 100 + minor: 209 gives "2.09", 1234
// gives "12.34". The dot is part of the text, whatever the locale; a
// fractional part of either number is written with the settings' separator.
std::string VersionText(double USB_Version_double, const common::TFormatSettings& settings);
// The low 16 bits of the rounded product id as four upper-case hexadecimal
// digits: 62166 gives "F2D6", 70000 gives "1170".
std::string ProductIdText(double PID);

// Channel commands.
void Nullen_Click(State& s, int ch);                           // zero the channel
void ce_Click(State& s, int ch);                               // clear the zero
void ref_punkt_anfahrenClick(State& s, Controls& c, int ch);   // reference search
void PeriodenlaengeExit(State& s, const Controls& c, int ch);  // focus leaves the edit
void PeriodenlaengeKeyPress(State& s, const Controls& c, int ch, char16_t& Key);
// What both of the last two do with the text in the channel's edit: take it
// as the period length. A window that holds an event until a device call
// has returned hands it the text the edit had when the event came.
void TakePeriodLength(State& s, int ch, const std::string& typed);
inline constexpr char16_t kEnter = 13;  // the key that takes the period length

}  // namespace measure
