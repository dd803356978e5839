/*
 * Gathers the lines of a record, one Take at a time, into counts, first occurrences and ranges. A
 * begin line names the call as pending and the load or done line after it clears the name, so a
 * record that stops in between still tells which call was running. Done lines pass through
 * TakeDone, and those of sensorwert go on to TakeRead and Identify. Lines must arrive in recorded
 * order, because reads are sorted into before and after the reference call by whether that call
 * has been taken yet. A line that cannot be parsed sets malformed, and later lines are still
 * taken.
 */
#include "check/findings.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/failure.h"
#include "common/fp.h"
#include "measure/measure.h"
#include "measure/models.h"

namespace check {

namespace {

// Readings must be finite numbers; statuses, codes, state, version and
// product id whole numbers, since the program compares them with whole
// numbers. The reserve may hold anything.
bool IsWhole(double value) { return std::isfinite(value) && value == std::trunc(value); }

bool Acceptable(int index, double value)
{
    if (index < kFirstStatus)
        return std::isfinite(value);
    return index == kReserveIndex || IsWhole(value);
}

std::optional<Group> GroupOf(int index)
{
    if (index >= kFirstStatus && index < kFirstCode)
        return kStatuses;
    if (index >= kFirstCode && index < kStateIndex)
        return kCodes;
    if (index == kStateIndex)
        return kState;
    if (index == kVersionIndex)
        return kVersion;
    if (index == kPidIndex)
        return kPid;
    return std::nullopt;
}

void Count(std::vector<Seen>& seen, double value)
{
    // A linear search keeps the values in the order they were first seen.
    const auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.value == value; });
    if (it != seen.end())
        ++it->calls;
    else
        seen.push_back({value, 1});
}

}  // namespace

void Findings::Take(const std::string& line)
{
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    std::string rest;
    // The rest keeps its inner spaces and stays empty for a line that is a single word, such as
    // end.
    std::getline(in >> std::ws, rest);
    if (kind == "begin") {
        std::istringstream step(rest);
        if (!(step >> pendingStep >> pendingN))
            malformed = true;
        if (pendingStep == "load")
            loadTried = true;
    } else if (kind == "load") {
        loaded = rest.rfind("1", 0) == 0;
        // The text starts after the digit and one space: "0 not found" gives "not found", and a
        // lone "1" gives an empty text.
        loadText = rest.size() > 2 ? rest.substr(2) : "";
        pendingStep.clear();
    } else if (kind == "entry") {
        const auto space = rest.find(' ');
        const std::string name = rest.substr(0, space);
        for (int i = 0; i < 4; ++i) {
            if (name == kEntryNames[i])
                entryFound[i] = rest.substr(space + 1) == "1" ? 1 : 0;
        }
    } else if (kind == "done") {
        if (const std::optional<Done> done = ParseDone(rest))
            TakeDone(*done);
        else
            malformed = true;
        // Cleared even when the line did not parse: the call did return, so it must not look
        // pending.
        pendingStep.clear();
    } else if (kind == "late") {
        TakeLate(rest);
    } else if (kind == "dispatched") {
        TakeDispatched(rest);
    } else if (kind == "end") {
        ended = true;
    } else {
        malformed = true;
    }
}

void Findings::TakeDone(const Done& done)
{
    ++calls;
    if (!fpAtStart)
        fpAtStart = done.before;
    // Compared without the sticky flags, so ordinary arithmetic inside a call does not count as a
    // change.
    if (!SameSettings(done.before, done.after)) {
        ++fpChanges;
        if (!firstFpChange)
            firstFpChange = done;
    }
    if (done.step == "install")
        install = done;
    else if (done.step == "Ref_punkt_anfahren")
        reference = done;
    else if (done.step == "USBClose")
        close = done;
    else if (done.step == "sensorwert")
        TakeRead(done);
}

void Findings::TakeLate(const std::string& rest)
{
    std::istringstream in(rest);
    std::string step;
    long n = 0;
    int index = 0;
    if (!(in >> step >> n >> index)) {
        malformed = true;
        return;
    }
    // The first index was read together with the step and number, so a line needs at least one.
    // "sensorwert 12 3 7" counts a pause for indices 3 and 7. Each index is checked before it is
    // used as a subscript; those ahead of a bad one stay counted.
    do {
        if (index < 0 || index >= kValues) {
            malformed = true;
            return;
        }
        LateWrite& late = lateWrites[index];
        if (late.pauses++ == 0)
            late.firstAfter = CallName(step, n);
    } while (in >> index);
}

void Findings::TakeDispatched(const std::string& rest)
{
    std::istringstream in(rest);
    std::string step;
    long n = 0;
    if (!(in >> step >> n)) {
        malformed = true;
        return;
    }
    const auto it =
        std::find_if(dispatching.begin(), dispatching.end(), [&](const Dispatching& d) { return d.step == step; });
    if (it != dispatching.end())
        ++it->calls;
    else
        dispatching.push_back({step, 1, n});
}

void Findings::TakeRead(const Done& done)
{
    ++reads;
    durationsNs.push_back(done.durationNs);
    for (int i = 0; i < kValues; ++i) {
        Tally& t = tally[i];
        // Tested on the stored bits, before conversion to a double. An unwritten slot skips the
        // checks below, so it is not also counted as wrong.
        if (done.values[i] == kSentinel) {
            if (t.unwritten++ == 0)
                t.firstUnwritten = done.n;
            continue;
        }
        const double value = ValueOf(done.values[i]);
        if (!Acceptable(i, value)) {
            if (t.wrong++ == 0) {
                t.firstWrong = done.n;
                t.firstWrongValue = value;
            }
            // A wrong value stops here, so a NaN or infinity never reaches the lowest and highest
            // reading.
            continue;
        }
        if (const std::optional<Group> group = GroupOf(i))
            Count(seen[*group], value);
        if (i < kFirstStatus) {
            // The first reading sets both bounds. Readings 5 and 7 give 5 to 7, where starting
            // from zero would give 0 to 7. The flag may be set only after both lines have used it.
            lowestReading = anyReading ? std::min(lowestReading, value) : value;
            highestReading = anyReading ? std::max(highestReading, value) : value;
            anyReading = true;
        }
    }
    Identify(done);

    if (referenceChannel != 0) {
        // Channels count from 1 and 0 means none is watched, so channel 3 is found at kFirstStatus
        // + 2.
        const std::uint64_t status = done.values[kFirstStatus + referenceChannel - 1];
        if (!reference) {
            // Overwritten on every read until the reference call, which leaves the last status
            // before it.
            statusBefore = status;
        } else {
            ++readsForReference;
            // Only changes are stored, timed from the start of the reference call: statuses 0, 0,
            // 1, 1, 0 leave three entries. The first read after the call is stored even if it
            // equals statusBefore.
            if (statusChanges.empty() || statusChanges.back().bits != status)
                statusChanges.push_back({status, done.startNs - reference->startNs});
        }
    }
}

// What the program's tick does with the connection state, USB version and
// product id: name the model, and on state 1 build the header line. It runs
// the program's own functions, so a value that would make the tick fail makes
// them fail here too; the first such failure is kept with its call.
void Findings::Identify(const Done& done)
{
    for (const int i : {kStateIndex, kVersionIndex, kPidIndex}) {
        if (done.values[i] == kSentinel)
            return;  // the program would have found its own earlier value here
    }
    const double state = ValueOf(done.values[kStateIndex]);
    const double version = ValueOf(done.values[kVersionIndex]);
    const double pid = ValueOf(done.values[kPidIndex]);
    try {
        // If no model is found, the name from an earlier read stays and goes into the header
        // below.
        if (const measure::Model* model = measure::FindModel(pid))
            modelName = model->name;
        if (common::fp::eq(state, 1)) {
            // The check's texts keep the full stop, whatever the user's locale.
            const std::string header = measure::HeaderLine(
                modelName, measure::VersionText(version, common::TFormatSettings{}), measure::ProductIdText(pid));
            if (std::find(headers.begin(), headers.end(), header) == headers.end())
                headers.push_back(header);
        }
    } catch (const common::Failure& failure) {
        if (headerFailure.empty())
            headerFailure = "call " + std::to_string(done.n) + ": " + failure.what();
    }
}

}  // namespace check
