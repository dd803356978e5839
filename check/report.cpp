/*
 * Writes a finished Report as an aligned text table or as a JSON object. Both printers walk the
 * rows in the order they were added and take their words from VerdictText and ResultText, so a
 * verdict reads the same in either form. Neither judges anything: the result comes from the
 * report's exit status, not from the rows.
 */
#include "check/report.h"

#include "common/json_text.h"

#include <algorithm>
#include <cstdio>

namespace check {

namespace {

const char* ResultText(int exitStatus)
{
    return exitStatus == kAllPassed ? "pass" : exitStatus == kFailed ? "fail" : "not loaded";
}

std::string JsonNumber(double value)
{
    char text[32];
    // Three decimals of a microsecond keep whole nanoseconds: 1234 ns arrives as 1.234.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

const char* VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::pass:
        return "pass";
    case Verdict::warn:
        return "warn";
    case Verdict::fail:
        return "fail";
    case Verdict::skip:
        return "skip";
    }
    return "?";
}

void PrintTable(const Report& report, std::ostream& out)
{
    out << "quellvanz-check: " << report.library << "\n";
    if (!report.note.empty())
        out << "  (" << report.note << ")\n";
    out << "\n";
    // 5 is the length of the heading "check", so the padding below cannot go negative even without
    // rows.
    std::size_t width = 5;
    for (const Row& row : report.rows)
        width = std::max(width, row.title.size());
    out << "check" << std::string(width - 5 + 2, ' ') << "verdict  figure\n";
    // Indexed by the enum's value: the order pass, warn, fail, skip must match the summary line
    // below.
    int counts[4] = {};
    for (const Row& row : report.rows) {
        ++counts[static_cast<int>(row.verdict)];
        out << row.title << std::string(width - row.title.size() + 2, ' ') << VerdictText(row.verdict) << "     "
            << row.figure << "\n";
    }
    out << "\nresult: " << ResultText(report.exitStatus) << " (" << counts[0] << " pass, " << counts[1] << " warn, "
        << counts[2] << " fail, " << counts[3] << " skip)\n";
}

void PrintJson(const Report& report, std::ostream& out)
{
    out << "{\n  \"library\": " << common::JsonString(report.library)
        << ",\n  \"note\": " << common::JsonString(report.note)
        << ",\n  \"result\": " << common::JsonString(ResultText(report.exitStatus))
        << ",\n  \"exit_status\": " << report.exitStatus << ",\n  \"checks\": [";
    // The first row gets no comma and each later one does, so an empty list is still valid JSON.
    const char* separator = "\n";
    for (const Row& row : report.rows) {
        out << separator << "    {\"id\": " << common::JsonString(row.id)
            << ", \"title\": " << common::JsonString(row.title)
            << ", \"verdict\": " << common::JsonString(VerdictText(row.verdict))
            << ", \"figure\": " << common::JsonString(row.figure) << "}";
        separator = ",\n";
    }
    out << "\n  ]";
    // Without a measured call the whole key is left out, so a script must allow for its absence.
    if (report.durations) {
        const Durations& d = *report.durations;
        out << ",\n  \"sensorwert_microseconds\": {\"min\": " << JsonNumber(d.minUs)
            << ", \"median\": " << JsonNumber(d.medianUs) << ", \"p99\": " << JsonNumber(d.p99Us)
            << ", \"max\": " << JsonNumber(d.maxUs) << "}";
    }
    out << "\n}\n";
}

}  // namespace check
