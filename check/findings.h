// The parent's side of the check: what it learns from the child's records,
// taken in as they arrive. Only tallies are kept (and one duration per call),
// so a long run costs little memory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/records.h"

namespace check {

// One reference over all calls.
struct Tally {
    long unwritten = 0;  // calls that left the sentinel in it
    long firstUnwritten = 0;
    long wrong = 0;  // calls that wrote something other than the kind of number it must be
    long firstWrong = 0;
    double firstWrongValue = 0;
};

// The distinct values of a reference or a group of references, in the order
// they first appeared, with how often each came.
struct Seen {
    double value;
    long calls;
};

// The groups of references whose values are listed.
enum Group { kStatuses, kCodes, kState, kVersion, kPid, kGroups };

struct Findings {
    explicit Findings(int channel) : referenceChannel(channel) {}

    // Takes one record of the child.
    void Take(const std::string& line);

    const int referenceChannel;  // 0: no reference search

    // The call the child had begun and not finished: step and number.
    std::string pendingStep;
    long pendingN = 0;
    bool ended = false;  // the child reported "end"

    bool loadTried = false, loaded = false;
    std::string loadText;                           // full path, or why it did not load
    std::array<int, 4> entryFound{-1, -1, -1, -1};  // -1 not looked up, 0 missing, 1 found

    std::optional<Done> install, reference, close;

    // sensorwert
    long reads = 0;
    long readsForReference = 0;  // of them, following the reference search
    std::array<Tally, kValues> tally{};
    std::array<std::vector<Seen>, kGroups> seen{};
    bool anyReading = false;
    double lowestReading = 0, highestReading = 0;
    std::vector<std::int64_t> durationsNs;

    // What the program would make of the identification values.
    std::string modelName;             // USB_Geraet as the ticks would leave it
    std::vector<std::string> headers;  // distinct header lines, in order
    std::string headerFailure;         // the first failure of the program's tick, with its call

    // The floating-point environment around every call.
    long calls = 0, fpChanges = 0;
    std::optional<Done> firstFpChange;
    std::optional<ControlWords> fpAtStart;

    // The reference status of the channel: before the search, then each change.
    std::optional<std::uint64_t> statusBefore;
    struct StatusChange {
        std::uint64_t bits;
        std::int64_t afterNs;  // since Ref_punkt_anfahren began
    };
    std::vector<StatusChange> statusChanges;

    // The references written after their call had returned: per reference,
    // in how many pauses, and after which call first ("sensorwert call 3").
    struct LateWrite {
        long pauses = 0;
        std::string firstAfter;
    };
    std::array<LateWrite, kValues> lateWrites{};

    // The calls that dispatched the check's window message, per step in the
    // order first seen: how many, and the first one's number.
    struct Dispatching {
        std::string step;
        long calls = 0;
        long firstN = 0;
    };
    std::vector<Dispatching> dispatching;

    bool malformed = false;  // a record that could not be read

private:
    void TakeDone(const Done& done);
    void TakeLate(const std::string& rest);
    void TakeDispatched(const std::string& rest);
    void TakeRead(const Done& done);
    void Identify(const Done& done);
};

}  // namespace check
