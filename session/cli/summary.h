// What `quellvanz-session info` says about a session file, gathered in one
// pass over it: nothing but the durations of the reads (int32 each) grows
// with the file's length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "session/session.h"

namespace session_cli {

// to - from, held at the ends of int64 where the difference leaves them (a
// file may hold any times).
std::int64_t Between(std::int64_t from, std::int64_t to);

struct ConnectionChange {
    std::int64_t atNs = 0;  // since the recording's start
    double state = 0;       // the connection state the read delivered
    bool connected = false;
};

// A run of reads in which one channel reported the same error code (any
// code but 0).
struct ErrorSpan {
    int channel = 0;  // 1..12
    double code = 0;
    std::int64_t fromNs = 0, toNs = 0;  // the first and the last read of the run
    std::int64_t reads = 0;
};

struct NoteAt {
    std::int64_t atNs = 0;  // the call before it, 0 before the first
    std::string text;
};

struct Durations {
    std::int64_t median = 0, p99 = 0, max = 0;  // ns
};

struct Summary {
    session::Header header;
    std::uint64_t blocks = 0;
    std::vector<session::Damaged> damaged;
    std::array<std::int64_t, 5> calls{};  // by entry number 1..4 (0: any other)
    std::int64_t firstNs = 0, lastNs = 0;
    std::int64_t ticks = 0;  // sensorwert calls
    std::int64_t largestReadGapNs = 0;
    Durations readDurations;  // of the sensorwert calls
    std::vector<ConnectionChange> connectionChanges;
    std::vector<ErrorSpan> errorSpans;
    std::vector<NoteAt> notes;

    double DurationSeconds() const { return static_cast<double>(Between(firstNs, lastNs)) / 1e9; }
    std::int64_t AllCalls() const;
};

// Reads the whole file through `reader` and sums it up.
Summary Summarise(session::Reader& reader);

// Whether a connection state counts as connected (1 and 4), as the program
// counts it.
bool IsConnected(double state);

}  // namespace session_cli
