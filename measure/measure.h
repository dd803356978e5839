// One tick, the channel evaluation and the operator's channel commands.
//
// These functions hold no widget code: they work on the State and talk to the
// window only through Controls, so a test or a benchmark can drive them with a
// recording Controls. Channels are given by index 0..7 (display channel 1..8).
#pragma once

#include <string>

#include "measure/controls.h"
#include "measure/state.h"

namespace measure {

// The 10 ms poll: read the device, identify the model, build the header once
// per connection, then evaluate the channels or reset the display.
void Timer1Timer(State& s, Controls& c);

// Turns this tick's readings into the eight displayed channels.
void EvaluateChannels(State& s, Controls& c);

// The header line and its two number texts.
// Model name, USB version text and product id text, as in
// "Velmorix M2: USB Version 2.09 PID F2D6"; an empty model name leaves the
// line beginning with the colon.
std::string HeaderLine(const std::string& USB_Geraet, const std::string& USB_Version_str,
                       const std::string& HexString);
// USB version, delivered as major * 100 + minor: 209 gives "2.09", 1234
// gives "12.34". The dot is part of the text, whatever the locale.
std::string VersionText(double USB_Version_double);
// The low 16 bits of the rounded product id as four upper-case hexadecimal
// digits: 62166 gives "F2D6", 70000 gives "1170".
std::string ProductIdText(double PID);

// Channel commands.
void Nullen_Click(State& s, int ch);                    // zero the channel
void ce_Click(State& s, int ch);                        // clear the zero
void ref_punkt_anfahrenClick(State& s, Controls& c, int ch);  // reference search
void PeriodenlaengeExit(State& s, const Controls& c, int ch);  // focus leaves the edit
void PeriodenlaengeKeyPress(State& s, const Controls& c, int ch, char16_t& Key);

}  // namespace measure
