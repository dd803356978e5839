// What the publisher sends: the ticks' lines and the station's meta, both
// JSON (docs/mqtt.md has a sample of each).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/state.h"
#include "read/mqtt_options.h"
#include "read/records.h"

namespace reader::mqtt {

// A tick in a batch: the reader's JSON line (records.h) unchanged but for
// the station and the run put in front, so that (station, run, seq) names it.
std::string TickLine(const Station& station, const std::string& jsonLine);

// The retained meta message: station, run, program version, the model, USB
// version and header line of the last record, the interval, the channels
// written with their period lengths and decimals, and the batches the
// spool's limit has dropped.
std::string MetaJson(const Station& station, const std::string& programVersion, const Record& last,
                     const measure::State& s, const std::vector<int>& channels, int intervalMs, std::uint64_t dropped);

// Ticks go in batches of 100 ms: the batch a tick belongs to, from its
// deadline's offset since the start.
inline std::int64_t BatchOf(std::int64_t offsetNs) { return offsetNs / 100'000'000; }

}  // namespace reader::mqtt
