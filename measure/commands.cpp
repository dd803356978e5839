// The operator's channel commands: zero, clear the zero, reference search and
// period-length entry. They run between ticks and change only the zero offset
// and the period length, which the next tick uses; the reference command also
// starts the search in the device.

#include "common/fp.h"
#include "common/numbers.h"
#include "measure/device_call.h"
#include "measure/measure.h"
#include "measure/shown.h"

namespace measure {

using common::fp::gt;
using common::fp::load;
using common::fp::lt;
using common::fp::store;
using common::fp::sub;

// A text that is no number, or a number too large for a double, fails here
// and the old length stays. The rejection has no branch of its own:
// common::StrToFloat throws a common::Failure ("'abc' ist kein gültiger
// Gleitkommawert", "Gleitkommaüberlauf"), the assignment never happens, and
// the failure leaves the handler; the window's event dispatch (ui::Dispatch,
// ui/events/dispatch.cpp) catches it and shows it in the error box.
void TakePeriodLength(State& s, int ch, const std::string& typed)
{
    s.Periodenlaenge_double[ch] = common::StrToFloat(typed, s.FormatSettings);
}

// Subtracts the working value the last tick left from the offset, so that the
// next tick shows the change since then. Where that tick showed a value, the
// working value already holds the old offset, and the display is zeroed at the
// present position; where it showed an error or left the channel alone, the
// offset moves by the scaled reading. Exactly 0 (of either sign) changes
// nothing; a value that is not a number fails at the comparison.
void Nullen_Click(State& s, int ch)
{
    // After a tick that found no device connected the working value is the
    // library's bare reading, neither scaled nor shifted nor ever shown:
    // subtracting it would move the offset by a meaningless amount.
    if (s.Periodensensorwert_roh[ch])
        return;

    const double v = s.Periodensensorwert[ch];
    if (gt(v, 0) || lt(v, 0))
        s.nullpunkt[ch] = store(sub(load(s.nullpunkt[ch]), load(v)));
}

void ce_Click(State& s, int ch) { s.nullpunkt[ch] = 0.0; }

// The search itself runs in the device; its progress comes back through the
// reference status of the following reads, which replaces the caption.
void ref_punkt_anfahrenClick(State& s, Controls& c, int ch)
{
    ce_Click(s, ch);
    if (s.DLL)
        CallDevice(s, s.entry.Ref_punkt_anfahren, static_cast<double>(ch + 1));
    ShowRefCaption(s.shown, c, ch, "Ref Anfahren");
    ForgetLastEvaluation(s);
}

void PeriodenlaengeExit(State& s, const Controls& c, int ch) { TakePeriodLength(s, ch, c.periodText(ch)); }

// Enter takes the period length and is then swallowed, so it reaches neither
// the edit nor the window. If the text fails, Key stays as it was.
void PeriodenlaengeKeyPress(State& s, const Controls& c, int ch, char16_t& Key)
{
    if (Key != kEnter)
        return;
    TakePeriodLength(s, ch, c.periodText(ch));
    Key = 0;
}

}  // namespace measure
