// The settings every channel starts with. Nothing is kept from one run to the
// next: activation gives them once per run, and the operator's period-length
// entry is the only thing that changes one of them afterwards.
#pragma once

#include <cstdint>

#include "measure/state.h"

namespace measure {

inline constexpr std::int32_t kDefaultNachkommastellen = 3;  // decimal places
inline constexpr double kDefaultRefverschiebung = 0.0;       // reference shift
// Period lengths: channel 1 is usually a glass scale with a fine period; the
// others start at one period per unit.
inline constexpr PerChannel<kChannels> kDefaultPeriodenlaenge{0.001, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

// Gives every channel its decimal places, period length and reference shift.
inline void SetChannelDefaults(State& s)
{
    s.Nachkommastellen.fill(kDefaultNachkommastellen);
    s.Periodenlaenge_double = kDefaultPeriodenlaenge;
    s.Refverschiebung_double.fill(kDefaultRefverschiebung);
}

}  // namespace measure
