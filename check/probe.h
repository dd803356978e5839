// The child's side of the check: every call into the library, made as the
// program makes it, each reported by a record (check/records.h) the moment it
// is done.
#pragma once

#include "check/options.h"
#include "check/platform.h"

namespace check {

// The poll interval of the program: the next call follows 10 ms after the
// end of the previous one.
inline constexpr int kPollMs = 10;
// How long the reference search is followed at the most.
inline constexpr int kReferenceSeconds = 20;

// Puts the program's control words in force, loads the library with the
// program's own binding, resolves the four entry points, calls install, then
// sensorwert options.calls times, then (optionally) Ref_punkt_anfahren and
// sensorwert until the search has ended, and last USBClose; one poll
// interval after it, looks at the references a last time. Stops after the
// load or the look-up when that fails.
void Probe(const Options& options, const LineSink& send);

}  // namespace check
