// From what the child reported, and how it ended, to one verdict per check.
#pragma once

#include "check/findings.h"
#include "check/options.h"
#include "check/platform.h"
#include "check/report.h"

namespace check {

// The limit for a sensorwert call at the 99th percentile: beyond it the
// 10 ms poll would lose ticks.
inline constexpr double kP99LimitUs = 1000;

Report Evaluate(const Findings& findings, const ChildEnd& end, const Options& options);

}  // namespace check
