// Channel evaluation: turns one tick's readings into what the eight display
// channels show.
//
// Three passes, each over channels 1 to 8 in ascending order:
//   1. scaling      reading × period length (not for product id 62166)
//   2. reference    caption of the reference button; the reference shift is
//                   added while the mark counts as passed
//   3. code, value  an error text in size 18 on red, or the zero offset added
//                   and the value in size 30 on green, or nothing at all
// so the value shown is reading × period length + reference shift + zero
// offset, added in that order. Every result is stored as a double and every
// comparison goes through the floating-point rules, so a value that is not a
// number or does not fit a double ends the tick with a failure.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "common/fp.h"
#include "common/numbers.h"
#include "measure/channels.h"
#include "measure/measure.h"
#include "measure/shown.h"

namespace measure {

using common::fp::add;
using common::fp::eq;
using common::fp::load;
using common::fp::mul;
using common::fp::store;

namespace {

// Significant digits of the value text: more integer digits than these and
// the text turns scientific (10^18 shows as 1E18).
constexpr int kValuePrecision = 18;

// Pass 1. The channel's working value becomes the scaled reading; from here
// on it is no longer the bare reading the library delivered.
void ScaleReading(State& s, int ch, bool bareReadings)
{
    if (!bareReadings)
        s.Periodensensorwert[ch] = store(mul(load(s.Periodensensorwert[ch]), load(s.Periodenlaenge_double[ch])));
    s.Periodensensorwert_roh[ch] = false;
}

// Pass 2. A status other than 16, 2 and 0 leaves the button's caption as the
// form, an earlier tick, the disconnected reset or the reference command left it.
void ShowReference(State& s, Controls& c, int ch, const ChannelRow& row)
{
    if (eq(s.ref_angefahren[ch], 16) || (row.passedWithPid65282 && eq(s.PID, kPidRefAlwaysPassed))) {
        ShowRefCaption(s.shown, c, ch, row.refPassed);
        s.Periodensensorwert[ch] = store(add(load(s.Periodensensorwert[ch]), load(s.Refverschiebung_double[ch])));
        return;
    }
    if (eq(s.ref_angefahren[ch], 2))
        ShowRefCaption(s.shown, c, ch, row.refSearching);
    if (eq(s.ref_angefahren[ch], 0))
        ShowRefCaption(s.shown, c, ch, row.refUnknown);
}

// What pass 3 does with a channel.
struct Outcome {
    enum Kind { Value, Error, Untouched } kind;
    const char* errorText = nullptr;
};

// The first matching row wins. Codes 1 and 3 are errors of model M2 only;
// any other model leaves the channel exactly as the last tick showed it.
Outcome OutcomeOf(double code, bool modelM2, const ChannelRow& row)
{
    const Outcome untouched{Outcome::Untouched};
    if (eq(code, 1))
        return modelM2 ? Outcome{Outcome::Error, kVoltageError} : untouched;
    if (eq(code, 2))
        return {Outcome::Error, row.checksumError};
    if (eq(code, 3))
        return modelM2 ? Outcome{Outcome::Error, row.speedError} : untouched;
    if (eq(code, 5))
        return {Outcome::Error, kSensorReadyError};
    if (row.code7IsError && eq(code, 7))
        return {Outcome::Error, kSupply5VError};
    return {Outcome::Value};
}

// The error text replaces the value; the working value keeps no zero offset.
void ShowError(Shown& shown, Controls& c, int ch, const char* text)
{
    ShowValueFontSize(shown, c, ch, kErrorFontSize);
    ShowValueCaption(shown, c, ch, Showing::Error, text);
    ShowStatusColour(shown, c, ch, kStatusRed);
}

// The channel's value text, made again only when the value, its decimal
// places or the decimal separator changed since the last one.
const std::string& FormatValue(ValueText& t, double value, std::int32_t digits, const common::TFormatSettings& settings)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const char32_t separator = settings.DecimalSeparator;
    if (bits != t.value || digits != t.digits || separator != t.separator) {
        t.text = common::FloatToStrF(value, kValuePrecision, digits, settings);
        t.value = bits;
        t.digits = digits;
        t.separator = separator;
    }
    return t.text;
}

void ShowValue(State& s, Controls& c, int ch)
{
    ShowStatusColour(s.shown, c, ch, kStatusGreen);
    ShowValueFontSize(s.shown, c, ch, kValueFontSize);
    s.Periodensensorwert[ch] = store(add(load(s.Periodensensorwert[ch]), load(s.nullpunkt[ch])));
    s.Zaehler_str[ch] =
        FormatValue(s.valueText[ch], s.Periodensensorwert[ch], s.Nachkommastellen[ch], s.FormatSettings);
    s.Zaehler_double[ch] = s.Periodensensorwert[ch];
    ShowValueCaption(s.shown, c, ch, Showing::Value, s.Zaehler_str[ch], s.Zaehler_double[ch]);
}

// Pass 3.
void ShowCodeOrValue(State& s, Controls& c, int ch, const ChannelRow& row, bool modelM2)
{
    const Outcome outcome = OutcomeOf(s.Fehlersensor[ch], modelM2, row);
    switch (outcome.kind) {
    case Outcome::Error:
        ShowError(s.shown, c, ch, outcome.errorText);
        break;
    case Outcome::Value:
        ShowValue(s, c, ch);
        break;
    case Outcome::Untouched:
        break;
    }
}

}  // namespace

void EvaluateChannels(State& s, Controls& c)
{
    const bool modelM2 = eq(s.PID, kPidBareReadings);

    for (int ch = 0; ch < kChannels; ++ch)
        ScaleReading(s, ch, modelM2);
    for (int ch = 0; ch < kChannels; ++ch)
        ShowReference(s, c, ch, kChannelRows[ch]);
    for (int ch = 0; ch < kChannels; ++ch)
        ShowCodeOrValue(s, c, ch, kChannelRows[ch], modelM2);
}

namespace {

EvaluationInputs InputsOf(const State& s)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    EvaluationInputs in;
    for (int ch = 0; ch < kChannels; ++ch) {
        in.reading[ch] = bits(s.Periodensensorwert[ch]);
        in.reference[ch] = bits(s.ref_angefahren[ch]);
        in.code[ch] = bits(s.Fehlersensor[ch]);
        in.periodLength[ch] = bits(s.Periodenlaenge_double[ch]);
        in.referenceShift[ch] = bits(s.Refverschiebung_double[ch]);
        in.zeroOffset[ch] = bits(s.nullpunkt[ch]);
        in.decimalPlaces[ch] = s.Nachkommastellen[ch];
    }
    in.productId = bits(s.PID);
    in.decimalSeparator = s.FormatSettings.DecimalSeparator;
    return in;
}

}  // namespace

void EvaluateChannelsUnlessUnchanged(State& s, Controls& c)
{
    const EvaluationInputs inputs = InputsOf(s);
    LastEvaluation& last = s.lastEvaluation;
    if (last.valid && inputs == last.inputs) {
        for (int ch = 0; ch < kChannels; ++ch) {
            s.Periodensensorwert[ch] = last.working[ch];
            s.Periodensensorwert_roh[ch] = false;
        }
        return;
    }
    // An evaluation that fails part way has shown only part of its result.
    last.valid = false;
    EvaluateChannels(s, c);
    last.inputs = inputs;
    std::copy_n(s.Periodensensorwert.begin(), kChannels, last.working.begin());
    last.valid = true;
}

void ForgetLastEvaluation(State& s) { s.lastEvaluation.valid = false; }

}  // namespace measure
