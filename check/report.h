// The verdicts, one row per check, and their two forms: a table for a reader
// and JSON for a script. Both carry the same rows.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace check {

enum class Verdict { pass, warn, fail, skip };
const char* VerdictText(Verdict verdict);

struct Row {
    std::string id;     // stable, for scripts: "sensorwert.written"
    std::string title;  // for a reader: "writes all 40 references"
    Verdict verdict;
    std::string figure;  // what was seen
};

struct Durations {
    double minUs, medianUs, p99Us, maxUs;
};

// Exit status: every check passed (warnings allowed) ...
inline constexpr int kAllPassed = 0;
// ... a check failed ...
inline constexpr int kFailed = 1;
// ... or the library could not be loaded, or the command line was wrong.
inline constexpr int kNotLoaded = 2;

struct Report {
    std::string library;  // the file checked, or the name looked for
    std::string note;     // how it was found, or not
    std::vector<Row> rows;
    std::optional<Durations> durations;
    int exitStatus = kAllPassed;
};

void PrintTable(const Report& report, std::ostream& out);
void PrintJson(const Report& report, std::ostream& out);

}  // namespace check
