/*
 * Judges what the parent gathered from the child's records and from how the child ended, and
 * builds the report row by row. Evaluate makes one Evaluation, whose Run calls the checks in the
 * order in which the child makes its calls. The checks share two pieces of state: the report, to
 * which Add appends, and the first reason why later steps were not run, which those steps quote
 * when they are skipped. A library that did not load ends the evaluation after a single row.
 */
#include "check/verdicts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "check/probe.h"
#include "common/failure.h"
#include "common/fp.h"
#include "measure/channels.h"
#include "measure/measure.h"
#include "measure/models.h"

namespace check {

namespace {

constexpr std::size_t kMostListed = 10;  // values or references named in one figure

// The shortest text that reads back as the same double.
std::string NumberText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // std::to_chars writes no terminating null, so the string is built from the range up to
    // result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Six significant digits, enough to show a range.
std::string ShortText(double value)
{
    char text[32];
    // 1234567.8 becomes 1.23457e+06: fit for a range, not for reading the same value back.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string Calls(long n) { return std::to_string(n) + (n == 1 ? " call" : " calls"); }

std::string DurationText(double us)
{
    char text[32];
    // Below 1000 the figure stays in microseconds; 1500 is shown as 1.50 ms.
    if (us < 1000)
        std::snprintf(text, sizeof text, "%.1f µs", us);
    else
        std::snprintf(text, sizeof text, "%.2f ms", us / 1000);
    return text;
}

// The conversion comes before the division, so the fraction survives: 1234 ns is 1.234, not 1.
double Us(std::int64_t ns) { return static_cast<double>(ns) / 1000; }

// Joins up to kMostListed items, then says how many more there are.
std::string Listed(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    // Twelve items give the first ten and then " and 2 more".
    for (std::size_t i = 0; i < items.size() && i < kMostListed; ++i)
        text += (i == 0 ? "" : separator) + items[i];
    if (items.size() > kMostListed)
        text += " and " + std::to_string(items.size() - kMostListed) + " more";
    return text;
}

// A state that is no number fails the program's compare, and so its tick;
// it is not connected either way.
std::string StateMeaning(double state)
{
    try {
        if (!measure::IsConnected(state))
            return "not connected";
        // Reached only for a connected state; the one equal to kConnectedNew is told apart from
        // the others.
        return common::fp::eq(state, measure::kConnectedNew) ? "connected, new connection" : "connected";
    } catch (const common::Failure&) {
        return "not connected";
    }
}

std::string VersionMeaning(double version)
{
    try {
        // The check's texts keep the full stop, whatever the user's locale.
        return measure::VersionText(version, common::TFormatSettings{});
    } catch (const common::Failure& failure) {
        // A version that cannot be turned into text still gets a row: the failure's own message
        // stands in for the meaning.
        return failure.what();
    }
}

std::string PidMeaning(double pid)
{
    try {
        // A null model is an ordinary outcome, shown as "no model"; it does not make the row fail.
        const measure::Model* model = measure::FindModel(pid);
        return measure::ProductIdText(pid) + ", " + (model ? model->name : "no model");
    } catch (const common::Failure& failure) {
        return failure.what();
    }
}

// Serves for one Run: rows are appended to report_ and notRun_ is not cleared, so a second Run
// would repeat the rows. The findings, the child's end and the options are held by reference and
// must outlive the object.
class Evaluation {
public:
    Evaluation(const Findings& f, const ChildEnd& end, const Options& options) : f_(f), end_(end), options_(options) {}

    Report Run()
    {
        // loadText has two uses: the library's name once it is loaded, and otherwise the reason,
        // which Library puts in its row.
        report_.library = f_.loaded ? f_.loadText : LibraryToLoad(options_);
        if (options_.library.empty())
            report_.note = f_.loaded ? "the file velmorix-demo would load by the name quellvanz.dll"
                                     : "looked for where velmorix-demo looks for quellvanz.dll";
        // Without a library there is nothing more to judge, so the report then holds this one row
        // and the status kNotLoaded.
        if (!Library())
            return report_;
        // The order from here on matters beyond the look of the table: NotRun keeps the first
        // reason it is given, so a step must be judged before the steps that depend on it.
        EntryPoints();
        Install();
        Reads();
        Durations();
        FloatingPoint();
        LateWrites();
        Messages();
        if (options_.reference != 0)
            Reference();
        Close();
        ProcessEnd();
        return report_;
    }

private:
    void Add(const char* id, const std::string& title, Verdict verdict, const std::string& figure)
    {
        report_.rows.push_back({id, title, verdict, figure});
        // Warnings and skips leave the exit status alone, and a failure does not overwrite a
        // status that is already other than kAllPassed.
        if (verdict == Verdict::fail && report_.exitStatus == kAllPassed)
            report_.exitStatus = kFailed;
    }

    // How a step went when the child ended inside it; empty otherwise.
    std::string EndedIn(const std::string& step) const
    {
        // The pending step is the call the child was in when its records stopped. Once the closing
        // record has been seen no step can have ended the process, whatever is still pending.
        if (f_.ended || f_.pendingStep != step)
            return "";
        if (end_.timedOut) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g s", options_.timeoutSeconds);
            return std::string("did not return within ") + seconds + "; the check ended the process";
        }
        return "ended the process: " + end_.text;
    }

    // Why a step was not run: the one reason that came first.
    void NotRun(const std::string& reason)
    {
        // When install ends the process, for example, the USBClose row later reads "not run: the
        // process ended in install".
        if (notRun_.empty())
            notRun_ = "not run: " + reason;
    }

    // Whether a call returned. When it did not, adds the step's row: failed
    // when the call ended the process, skipped when it was never made.
    bool Returned(const char* id, const std::string& title, const char* step, const std::optional<Done>& done)
    {
        // No row is added here: on true the caller adds its own, and it may then dereference the
        // same optional.
        if (done)
            return true;
        const std::string ended = EndedIn(step);
        if (!ended.empty()) {
            Add(id, title, Verdict::fail, ended);
            NotRun(std::string("the process ended in ") + step);
        } else {
            Add(id, title, Verdict::skip, notRun_.empty() ? "not run" : notRun_);
        }
        return false;
    }

    bool Library()
    {
        const std::string ended = EndedIn("load");
        if (!f_.loaded) {
            // The reasons rank from the most telling down: the process ended before loading was
            // tried, it ended while loading, the loader's own text, and last a general phrase that
            // depends on whether a library was named.
            std::string why = !ended.empty() ? "loading " + ended : f_.loadText;
            if (!f_.loadTried)
                why = "the check's process ended before loading: " + end_.text;
            else if (why.empty())
                why = options_.library.empty() ? "not found where velmorix-demo looks for it" : "cannot be loaded";
            Add("library", "library loads", Verdict::fail, why);
            // Add has just set kFailed; this replaces it, so that a library that did not load can
            // be told from one that failed a check.
            report_.exitStatus = kNotLoaded;
            return false;
        }
        Add("library", "library loads", Verdict::pass, f_.loadText);
        return true;
    }

    void EntryPoints()
    {
        for (int i = 0; i < 4; ++i) {
            const std::string title = std::string("entry point ") + kEntryNames[i];
            const std::string id = std::string("entry.") + kEntryNames[i];
            // Three states: 1 is found, 0 is missing, and any other value means that no record
            // came for this name. One missing entry point is enough to stop every later call,
            // because the child calls nothing unless all four are there.
            if (f_.entryFound[i] == 1) {
                Add(id.c_str(), title, Verdict::pass, "found");
            } else if (f_.entryFound[i] == 0) {
                Add(id.c_str(), title, Verdict::fail, "missing: the program would not bind this library");
                NotRun("an entry point is missing, so the program would not call the library");
            } else {
                Add(id.c_str(), title, Verdict::skip, "not looked up: the process ended");
                NotRun("the process ended");
            }
        }
    }

    void Install()
    {
        // The row is written here only for a call that returned; Returned has already written it
        // in the other cases.
        if (Returned("install", "install returns", "install", f_.install))
            Add("install", "install returns", Verdict::pass,
                "returned in " + DurationText(Us(f_.install->durationNs)) +
                    " (arguments 0.0, 0.0 and five references, as the program passes them)");
    }

    void Reads()
    {
        const char* id = "sensorwert.returns";
        const char* title = "sensorwert returns";
        // An end inside sensorwert comes first, as it is this step's own failure. Otherwise a
        // reason left by an earlier step makes the row a skip, and only without either do the
        // reads pass.
        const std::string ended = EndedIn("sensorwert");
        if (!ended.empty()) {
            Add(id, title, Verdict::fail, "call " + std::to_string(f_.pendingN) + " " + ended);
            NotRun("the process ended in sensorwert");
        } else if (!notRun_.empty()) {
            Add(id, title, Verdict::skip, notRun_);
        } else {
            std::string passed = "all " + Calls(f_.reads) + " returned";
            if (f_.readsForReference > 0)
                passed += " (" + std::to_string(f_.readsForReference) + " of them following the reference search)";
            Add(id, title, Verdict::pass, passed);
        }

        // Judged apart from the row above: when call 50 ended the process, the 49 that returned
        // are still evaluated below. With none returned, each value row is still added as a skip,
        // so the report keeps its ids.
        if (f_.reads == 0) {
            const std::string why = notRun_.empty() ? "not run: no call returned" : notRun_;
            for (const auto& [rowId, rowTitle] : kValueRows)
                Add(rowId, rowTitle, Verdict::skip, why);
            return;
        }
        Written();
        // The ranges include the first index and exclude the last: 0 to 11 are P1-P12, 12 to 23
        // R1-R12 and 24 to 35 F1-F12, then one index each for state, version and product id. Index
        // 39, Reserve, is looked at by Written but has no row for its value.
        Values("sensorwert.readings", 0, kFirstStatus, ReadingsFigure());
        Values("sensorwert.statuses", kFirstStatus, kFirstCode, "whole numbers; seen: " + SeenText(kStatuses));
        Values("sensorwert.codes", kFirstCode, kStateIndex, "whole numbers; seen: " + SeenText(kCodes));
        Values("sensorwert.state", kStateIndex, kStateIndex + 1, SeenText(kState, StateMeaning));
        Values("sensorwert.version", kVersionIndex, kVersionIndex + 1, SeenText(kVersion, VersionMeaning));
        Values("sensorwert.pid", kPidIndex, kPidIndex + 1, SeenText(kPid, PidMeaning));
        Header();
    }

    // The rows over the values of the calls, by id and title.
    static constexpr std::pair<const char*, const char*> kValueRows[] = {
        {"sensorwert.written", "writes all 40 references"},
        {"sensorwert.readings", "readings P1-P12 are numbers"},
        {"sensorwert.statuses", "statuses R1-R12 are whole numbers"},
        {"sensorwert.codes", "codes F1-F12 are whole numbers"},
        {"sensorwert.state", "connection state"},
        {"sensorwert.version", "USB version"},
        {"sensorwert.pid", "product id"},
        {"sensorwert.header", "header line"},
    };

    const char* Title(const char* id) const
    {
        for (const auto& [rowId, title] : kValueRows) {
            // Compared as strings, since two equal literals need not have the same address. An id
            // that is not in the table serves as its own title.
            if (std::string(rowId) == id)
                return title;
        }
        return id;
    }

    void Written()
    {
        std::vector<std::string> unwritten;
        for (int i = 0; i < kValues; ++i) {
            const Tally& t = f_.tally[i];
            // One entry per reference, not per call: R3 missed in 2 of 100 calls, first in call 7,
            // reads "R3 in 2 of 100 calls (first: call 7)".
            if (t.unwritten > 0)
                unwritten.push_back(ValueName(i) + " in " + std::to_string(t.unwritten) + " of " + Calls(f_.reads) +
                                    " (first: call " + std::to_string(t.firstUnwritten) + ")");
        }
        if (unwritten.empty())
            Add("sensorwert.written", Title("sensorwert.written"), Verdict::pass,
                "all 40 in each of " + Calls(f_.reads));
        else
            Add("sensorwert.written", Title("sensorwert.written"), Verdict::fail,
                "left unwritten: " + Listed(unwritten, "; "));
    }

    void Values(const char* id, int first, int last, const std::string& passed)
    {
        std::vector<std::string> wrong;
        for (int i = first; i < last; ++i) {
            const Tally& t = f_.tally[i];
            // A single wrong value in any call fails the row. The figure names the first such
            // value and its call, so that it can be looked up.
            if (t.wrong > 0)
                wrong.push_back(ValueName(i) + ": " + NumberText(t.firstWrongValue) + " in " + std::to_string(t.wrong) +
                                " of " + Calls(f_.reads) + " (first: call " + std::to_string(t.firstWrong) + ")");
        }
        if (wrong.empty())
            Add(id, Title(id), Verdict::pass, passed);
        else
            Add(id, Title(id), Verdict::fail,
                std::string(first < kFirstStatus ? "not a number: " : "not a whole number: ") + Listed(wrong, "; "));
    }

    std::string ReadingsFigure() const
    {
        // Lowest and highest are quoted only once a reading has been counted.
        if (!f_.anyReading)
            return "finite numbers";
        return "finite numbers, from " + ShortText(f_.lowestReading) + " to " + ShortText(f_.highestReading);
    }

    template <typename Meaning>
    std::string SeenText(Group group, Meaning meaning) const
    {
        std::vector<std::string> items;
        // One item per distinct value, with its meaning and the number of calls that gave it.
        // Listed cuts the list after ten.
        for (const Seen& s : f_.seen[group])
            items.push_back(NumberText(s.value) + " (" + meaning(s.value) + ") in " + Calls(s.calls));
        return items.empty() ? "none written" : Listed(items, ", ");
    }

    std::string SeenText(Group group) const
    {
        std::vector<std::string> items;
        // Statuses and codes come from twelve references at once, so the values are listed without
        // a count of calls.
        for (const Seen& s : f_.seen[group])
            items.push_back(NumberText(s.value));
        return items.empty() ? "none written" : Listed(items, ", ");
    }

    void Header()
    {
        const char* id = "sensorwert.header";
        // A failure outweighs the headers that were built: one call at which the tick would fail
        // is enough to fail the row.
        if (!f_.headerFailure.empty()) {
            Add(id, Title(id), Verdict::fail, "the program's tick would fail at " + f_.headerFailure);
            return;
        }
        // No header is a pass, not a skip: the calls were made, but none asked for a header.
        if (f_.headers.empty()) {
            Add(id, Title(id), Verdict::pass, "none built: no call reported state 1 (connected, new connection)");
            return;
        }
        std::vector<std::string> quoted;
        for (const std::string& header : f_.headers)
            quoted.push_back("\"" + header + "\"");
        Add(id, Title(id), Verdict::pass, Listed(quoted, ", "));
    }

    void Durations()
    {
        const char* id = "sensorwert.duration";
        const char* title = "call duration";
        if (f_.durationsNs.empty()) {
            Add(id, title, Verdict::skip, notRun_.empty() ? "not run: no call returned" : notRun_);
            return;
        }
        // Sorted as a copy, since the findings are only lent to this class.
        std::vector<std::int64_t> ns = f_.durationsNs;
        std::sort(ns.begin(), ns.end());
        // Nearest rank: the smallest duration that at least p of the calls do not exceed.
        const auto rank = [&](double p) {
            // With 100 calls p99 is rank 99, index 98, so one slow call does not count; with 50
            // calls ceil(49.5) is 50, and p99 is the maximum. The median of 4 calls is rank 2,
            // with no averaging. The lower bound of 1 keeps the unsigned subtraction from
            // wrapping.
            const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(ns.size())));
            return Us(ns[std::max<std::size_t>(k, 1) - 1]);
        };
        // Qualified because inside the class the plain name Durations means this method, not the
        // struct.
        const check::Durations d{Us(ns.front()), rank(0.5), rank(0.99), Us(ns.back())};
        report_.durations = d;
        std::string figure = "min " + DurationText(d.minUs) + ", median " + DurationText(d.medianUs) + ", p99 " +
                             DurationText(d.p99Us) + ", max " + DurationText(d.maxUs) + " over " + Calls(f_.reads);
        // The limit is on p99, not on the maximum, so a rare outlier in a long run does not fail
        // the check. A p99 exactly at the limit passes.
        if (d.p99Us > kP99LimitUs)
            Add(id, title, Verdict::fail, figure + "; p99 above 1 ms: the 10 ms poll would lose ticks");
        else
            Add(id, title, Verdict::pass, figure + " (p99 limit 1 ms)");
    }

    void FloatingPoint()
    {
        const char* id = "fpenv";
        const char* title = "floating-point environment";
        // The settings at the start are missing when no call gave any, so there is nothing to
        // compare.
        if (!f_.fpAtStart) {
            Add(id, title, Verdict::skip, notRun_.empty() ? "not run: no call returned" : notRun_);
            return;
        }
        if (!f_.firstFpChange) {
            Add(id, title, Verdict::pass,
                "unchanged by all " + Calls(f_.calls) + " (" + ControlWordsText(*f_.fpAtStart) + ")");
            return;
        }
        const Done& first = *f_.firstFpChange;
        // A warning, so changed settings alone leave the exit status at kAllPassed. The figure
        // shows the words around the first changing call, which need not be a sensorwert call.
        Add(id, title, Verdict::warn,
            "changed by " + std::to_string(f_.fpChanges) + " of " + Calls(f_.calls) + ", first by " +
                CallName(first.step, first.n) + ": " + ControlWordsChangeText(first.before, first.after) +
                "; a host that does not put it back computes with the changed settings");
    }

    // The references are the library's to write while a call runs, and the
    // program's once it has returned: it reads them in the same tick.
    void LateWrites()
    {
        const char* id = "late_writes";
        const char* title = "writes only during the call";
        if (f_.calls == 0) {
            Add(id, title, Verdict::skip, notRun_.empty() ? "not run: no call returned" : notRun_);
            return;
        }
        std::vector<std::string> late;
        for (int i = 0; i < kValues; ++i) {
            const Findings::LateWrite& w = f_.lateWrites[i];
            // Counts the pauses in which this reference changed, not the single writes: several
            // writes within one pause cannot be told apart.
            if (w.pauses > 0)
                late.push_back(ValueName(i) + " after " + Calls(w.pauses) + " (first: " + w.firstAfter + ")");
        }
        if (late.empty())
            Add(id, title, Verdict::pass,
                "all 40 references unchanged in the " + std::to_string(kPollMs) + " ms after each of " +
                    Calls(f_.calls));
        else
            Add(id, title, Verdict::fail,
                "written after the call had returned, when the program already reads them: " + Listed(late, "; "));
    }

    // A library that dispatches window messages inside a call lets the
    // program's timer, clicks and close run while the call is on the stack.
    void Messages()
    {
        const char* id = "messages";
        const char* title = "dispatches no window messages";
        // Tested before the number of calls, so that off Windows the row gives the platform as the
        // reason even when nothing was called.
        if (!kWindowMessages) {
            Add(id, title, Verdict::skip, "not applicable: window messages are Windows only");
            return;
        }
        if (f_.calls == 0) {
            Add(id, title, Verdict::skip, notRun_.empty() ? "not run: no call returned" : notRun_);
            return;
        }
        // The evidence is the posted message itself: still waiting after the call means that
        // nothing inside the call dispatched it.
        if (f_.dispatching.empty()) {
            Add(id, title, Verdict::pass,
                "none in " + Calls(f_.calls) + ": a message posted just before each call was still waiting after it");
            return;
        }
        std::vector<std::string> calls;
        for (const Findings::Dispatching& d : f_.dispatching) {
            std::string text = d.step;
            // Only sensorwert is called repeatedly, so it alone gets a count and a first call; the
            // other steps are listed by name.
            if (d.step == "sensorwert")
                text += " in " + std::to_string(d.calls) + " of " + Calls(f_.reads) + " (first: call " +
                        std::to_string(d.firstN) + ")";
            calls.push_back(text);
        }
        Add(id, title, Verdict::warn,
            "runs a message loop inside its calls (a box of its own, or a wait that pumps): "
            "a message posted just before the call was dispatched by " +
                Listed(calls, ", ") +
                "; in the program a tick, a click or a close could run before such a call returns");
    }

    void Reference()
    {
        const int channel = options_.reference;
        const std::string n = std::to_string(channel);
        const char* id = "reference";
        const std::string title = "reference search of channel " + n;
        if (!Returned(id, title, "Ref_punkt_anfahren", f_.reference))
            return;

        // Each status with the caption the program gives the channel's
        // reference button for it.
        const measure::ChannelRow& row = measure::kChannelRows[channel - 1];
        const auto shown = [&](std::uint64_t bits) {
            const double status = ValueOf(bits);
            const char* caption = status == 0    ? row.refUnknown
                                  : status == 2  ? row.refSearching
                                  : status == 16 ? row.refPassed
                                                 : nullptr;
            // Compared by bits: the sentinel is a NaN, so it matches none of the statuses above
            // and equals nothing as a double, not even itself.
            if (bits == kSentinel)
                return std::string("unwritten");
            return NumberText(status) + " (" + (caption ? std::string("\"") + caption + "\"" : "caption unchanged") +
                   ")";
        };
        std::vector<std::string> steps;
        // The status from before the search opens the list without a time, as the times below are
        // for the changes that followed.
        if (f_.statusBefore)
            steps.push_back(shown(*f_.statusBefore));
        bool searching = false, passed = false;
        for (const Findings::StatusChange& change : f_.statusChanges) {
            const double status = ValueOf(change.bits);
            char after[32];
            std::snprintf(after, sizeof after, " after %.2f s", static_cast<double>(change.afterNs) / 1e9);
            steps.push_back(shown(change.bits) + after);
            // The same rule by which FollowReference stops reading: 16 counts only after a 2. A
            // channel that already stood at 16 has therefore not passed, while 0, 2, 16 has.
            searching = searching || status == 2;
            passed = passed || (searching && status == 16);
        }
        // The list is cut after ten steps, but the verdict was formed over all the changes.
        const std::string figure = "status " + Listed(steps, " → ");
        if (passed) {
            Add(id, title, Verdict::pass, figure);
            return;
        }
        const std::string ended = EndedIn("sensorwert");
        std::string why = searching ? "2, but no 16 within " + std::to_string(kReferenceSeconds) + " s"
                                    : "never 2: the search did not start";
        // An end inside sensorwert replaces the reasons above, because the search was cut short
        // and did not run out of time.
        if (!ended.empty())
            why = "the process ended before the search was over";
        Add(id, title, Verdict::fail, figure + "; " + why);
    }

    void Close()
    {
        const char* title = "USBClose returns, once and last";
        // Passing rests on the record of the call having come back. That it is made once, after
        // the reads, follows from the order of calls in Probe.
        if (Returned("USBClose", title, "USBClose", f_.close))
            Add("USBClose", title, Verdict::pass,
                "returned in " + DurationText(Us(f_.close->durationNs)) +
                    ", called once, after the last sensorwert call");
    }

    void ProcessEnd()
    {
        const char* id = "process";
        const char* title = "process ends normally";
        // Comes first because garbled records make the pending step and the end flag unreliable,
        // and the tests below rest on both.
        if (f_.malformed) {
            Add(id, title, Verdict::fail, "the check's own records were garbled: " + end_.text);
            return;
        }
        // Both are needed: a normal exit without the closing record means that something ended the
        // process early, and the closing record does not rule out a crash while it shuts down.
        if (end_.normal && f_.ended) {
            Add(id, title, Verdict::pass, "exit status 0 after the last call");
            return;
        }
        // Places the end by the last record: after the closing one, between calls when no step was
        // pending, or inside the pending step, as in "during sensorwert call 12".
        std::string when = f_.ended                 ? "after the last call"
                           : f_.pendingStep.empty() ? "between two calls"
                                                    : "during " + f_.pendingStep;
        if (!f_.ended && f_.pendingStep == "sensorwert")
            when += " call " + std::to_string(f_.pendingN);
        Add(id, title, Verdict::fail, (end_.timedOut ? "no answer, ended by the check" : end_.text) + " " + when);
    }

    const Findings& f_;
    const ChildEnd& end_;
    const Options& options_;
    Report report_;
    // Empty until something stops the run. It is set through NotRun, and the skipped rows quote
    // it.
    std::string notRun_;
};

}  // namespace

Report Evaluate(const Findings& findings, const ChildEnd& end, const Options& options)
{
    // The Evaluation lives only for this expression, so the references it holds stay valid, and
    // the report is returned by value.
    return Evaluation(findings, end, options).Run();
}

}  // namespace check
