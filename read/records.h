// One record per tick, and its three written forms: a text table for a
// person at a terminal, CSV and JSON lines for scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure/measure.h"
#include "measure/state.h"

namespace reader {

struct ChannelRecord {
    int channel = 0;              // 1..8
    std::optional<double> value;  // the value shown, before rounding; none while no value shows
    std::string text;             // the value label's caption, exactly as the window shows it
    bool ok = true;               // no error shows (the status panel is green)
    std::string error;            // the error text while one shows (on red), else empty
    std::string ref;              // the reference button's caption
};

struct Record {
    std::int64_t seq = 0;  // ticks made so far, this one included
    double ms = 0.0;       // monotonic time since the start
    std::string utc;       // wall-clock time, ISO 8601 with milliseconds
    double state = 0.0;    // connection state of this tick's read
    std::string model;     // the model the product id last named
    std::string version;   // the USB version text of the header
    std::string header;    // the header line as the window shows it
    std::vector<ChannelRecord> channels;
};

// The record of the tick that has just run, for the channels asked for
// (indices 0..7): what the window shows (the State's Shown), with the
// model and version the State holds and the connection state of the read.
Record MakeRecord(std::int64_t seq, double ms, std::string utc, const measure::TickValues& tick,
                  const measure::State& s, const std::vector<int>& channels);

// "2026-12-16T00:44:22.123Z" for milliseconds since 1970-01-01 UTC.
std::string UtcText(std::int64_t unixMilliseconds);

// CSV (RFC 4180 quoting, one line per record): the header row for these
// channels, and a record's row.
std::string CsvHeader(const std::vector<int>& channels);
std::string CsvRow(const Record& r);

// One JSON object per line.
std::string JsonLine(const Record& r);

// A fixed-width block: one line for the tick, one per channel. On a
// terminal each block after the first moves the cursor back over the last
// one (`linesToRewrite` lines), so the table stands still and its figures
// change; elsewhere (a file) the blocks follow each other.
std::string TextBlock(const Record& r, bool terminal, int linesToRewrite);
int TextBlockLines(const Record& r);

}  // namespace reader
