// quellvanz-session: what a session file holds (info, --json), every call
// as a CSV row (csv), and whether every block checks (verify). The file is
// read forward once, block by block, never whole.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/json_text.h"
#include "session/cli/summary.h"
#include "session/session.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "common/wide_text.h"
#endif

namespace {

constexpr int kDone = 0;
constexpr int kDamaged = 1;  // verify: a block does not check
constexpr int kCannot = 2;   // a wrong command line, or no session file to read

constexpr const char* kUsage =
    "Usage: quellvanz-session COMMAND FILE\n"
    "Reads a session file, written by velmorix-read --record or the recorder library.\n"
    "\n"
    "  info FILE         the header, the duration, the calls per entry point, the ticks,\n"
    "                    the largest gap between two reads, the reads' durations (median,\n"
    "                    99th percentile, largest), every connection change, every span of\n"
    "                    a channel's error code, the notes and the damaged blocks\n"
    "  info --json FILE  the same as one JSON object\n"
    "  csv FILE          one row per call: its start (s since the recording's start, and UTC),\n"
    "                    the entry point, its duration (ns), its two arguments and the 40\n"
    "                    values; numbers as %.17g, which gives a double back bit for bit, and\n"
    "                    a NaN as nan:0x followed by its 16 hex digits\n"
    "  verify FILE       names each damaged block; exit status 0 only when every block checks\n"
    "  --help            this text\n"
    "\n"
    "Exit status: 0 done, 1 verify found a damaged block, 2 a wrong command line or a file\n"
    "that is no session file or cannot be read.\n";

void Say(const std::string& text) { std::fprintf(stderr, "quellvanz-session: %s\n", text.c_str()); }

std::string Seconds(std::int64_t ns)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns) / 1e9);
    return text;
}

std::string Ms(std::int64_t ns, int decimals = 3)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(ns) / 1e6);
    return text;
}

// A number's text that gives its bits back: %.17g, a NaN by its bits.
std::string Exact(double v)
{
    char text[48];
    if (v != v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        std::snprintf(text, sizeof text, "nan:0x%016" PRIx64, bits);
    } else {
        std::snprintf(text, sizeof text, "%.17g", v);
    }
    return text;
}

// UTC as 2027-01-02T18:04:28.123456789Z.
std::string Utc(std::int64_t ns)
{
    std::int64_t seconds = ns / 1'000'000'000, part = ns % 1'000'000'000;
    if (part < 0) {
        part += 1'000'000'000;
        --seconds;
    }
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
#ifdef _WIN32
    if (gmtime_s(&tm, &t) != 0)
        return "?";
#else
    if (gmtime_r(&t, &tm) == nullptr)
        return "?";
#endif
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(part));
    return text;
}

// A number in JSON: NaN and the infinities, which JSON lacks, as strings.
std::string JsonNumber(double v)
{
    const std::string text = Exact(v);
    return v != v || v - v != 0 ? common::JsonString(text) : text;
}

std::string Number(std::int64_t n) { return std::to_string(n); }

constexpr session::Entry kEntries[] = {session::Entry::install, session::Entry::sensorwert,
                                       session::Entry::Ref_punkt_anfahren, session::Entry::USBClose};

void PrintInfo(const std::string& file, const session_cli::Summary& s)
{
    const session::Header& h = s.header;
    std::printf("file:             %s\n", file.c_str());
    std::printf("format version:   %u\n", h.format_version);
    std::printf("program:          %s\n", h.program.c_str());
    std::printf("library:          %s\n", h.library_path.empty() ? "(none loaded)" : h.library_path.c_str());
    std::printf("library size:     %" PRIu64 " bytes\n", h.library_size);
    std::printf("library SHA-256:  %s\n", h.library_sha256.empty() ? "(unknown)" : h.library_sha256.c_str());
    if (!h.library_version.empty())
        std::printf("library version:  %s\n", h.library_version.c_str());
    std::printf("host:             %s\n", h.host.c_str());
    std::printf("start (UTC):      %s\n", Utc(h.start_utc_ns).c_str());
    std::printf("tick interval:    %s ms\n", Ms(h.tick_interval_ns).c_str());
    std::printf("duration:         %s s\n", Seconds(session_cli::Between(s.firstNs, s.lastNs)).c_str());
    std::printf("blocks:           %" PRIu64 " whole, %zu damaged\n", s.blocks, s.damaged.size());
    std::printf("calls:            %" PRId64 "\n", s.AllCalls());
    for (const session::Entry e : kEntries)
        std::printf("  %-18s %" PRId64 "\n", session::EntryName(e).c_str(), s.calls[static_cast<std::size_t>(e)]);
    if (s.calls[0] > 0)
        std::printf("  %-18s %" PRId64 "\n", "other", s.calls[0]);
    std::printf("ticks:            %" PRId64 "\n", s.ticks);
    std::printf("largest gap:      %s ms between two reads\n", Ms(s.largestReadGapNs).c_str());
    std::printf("read durations:   median %s ms, 99th percentile %s ms, largest %s ms\n",
                Ms(s.readDurations.median, 6).c_str(), Ms(s.readDurations.p99, 6).c_str(),
                Ms(s.readDurations.max, 6).c_str());
    std::printf("connection:       %zu changes\n", s.connectionChanges.size() > 0 ? s.connectionChanges.size() - 1 : 0);
    for (std::size_t i = 0; i < s.connectionChanges.size(); ++i) {
        const auto& c = s.connectionChanges[i];
        std::printf("  %12s s  %s (state %s)%s\n", Seconds(session_cli::Between(s.firstNs, c.atNs)).c_str(),
                    c.connected ? "connected" : "not connected", Exact(c.state).c_str(),
                    i == 0 ? ", at the start" : "");
    }
    std::printf("error codes:      %zu spans\n", s.errorSpans.size());
    for (const auto& e : s.errorSpans)
        std::printf("  channel %2d  code %s  %s s to %s s, %" PRId64 " reads\n", e.channel, Exact(e.code).c_str(),
                    Seconds(session_cli::Between(s.firstNs, e.fromNs)).c_str(),
                    Seconds(session_cli::Between(s.firstNs, e.toNs)).c_str(), e.reads);
    std::printf("notes:            %zu\n", s.notes.size());
    for (const auto& n : s.notes)
        std::printf("  %12s s  %s\n", Seconds(session_cli::Between(s.firstNs, n.atNs)).c_str(), n.text.c_str());
    std::printf("damaged blocks:   %zu\n", s.damaged.size());
    for (const auto& d : s.damaged)
        std::printf("  at byte %" PRIu64 ": %s\n", d.offset, d.why.c_str());
}

void PrintJson(const std::string& file, const session_cli::Summary& s)
{
    const session::Header& h = s.header;
    std::string out = "{";
    auto field = [&](const char* name, const std::string& value) {
        if (out.size() > 1)
            out += ",";
        out += common::JsonString(name) + ":" + value;
    };
    field("file", common::JsonString(file));
    field("format_version", Number(h.format_version));
    field("program", common::JsonString(h.program));
    field("library_path", common::JsonString(h.library_path));
    field("library_size", std::to_string(h.library_size));
    field("library_sha256", common::JsonString(h.library_sha256));
    field("library_version", common::JsonString(h.library_version));
    field("host", common::JsonString(h.host));
    field("start_utc", common::JsonString(Utc(h.start_utc_ns)));
    field("start_utc_ns", Number(h.start_utc_ns));
    field("tick_interval_ns", Number(h.tick_interval_ns));
    field("duration_s", Exact(s.DurationSeconds()));
    field("blocks", std::to_string(s.blocks));
    std::string calls = "{";
    for (const session::Entry e : kEntries)
        calls += (calls.size() > 1 ? "," : "") + common::JsonString(session::EntryName(e)) + ":" +
                 Number(s.calls[static_cast<std::size_t>(e)]);
    calls += std::string(",\"other\":") + Number(s.calls[0]) + "}";
    field("calls", calls);
    field("ticks", Number(s.ticks));
    field("largest_read_gap_ns", Number(s.largestReadGapNs));
    field("read_duration_ns", "{\"median\":" + Number(s.readDurations.median) + ",\"p99\":" +
                                  Number(s.readDurations.p99) + ",\"max\":" + Number(s.readDurations.max) + "}");
    std::string changes = "[";
    for (const auto& c : s.connectionChanges)
        changes += (changes.size() > 1 ? "," : "") + std::string("{\"at_ns\":") +
                   Number(session_cli::Between(s.firstNs, c.atNs)) + ",\"state\":" + JsonNumber(c.state) +
                   ",\"connected\":" + (c.connected ? "true" : "false") + "}";
    field("connection_changes", changes + "]");
    std::string spans = "[";
    for (const auto& e : s.errorSpans)
        spans +=
            (spans.size() > 1 ? "," : "") + std::string("{\"channel\":") + Number(e.channel) +
            ",\"code\":" + JsonNumber(e.code) + ",\"from_ns\":" + Number(session_cli::Between(s.firstNs, e.fromNs)) +
            ",\"to_ns\":" + Number(session_cli::Between(s.firstNs, e.toNs)) + ",\"reads\":" + Number(e.reads) + "}";
    field("error_spans", spans + "]");
    std::string notes = "[";
    for (const auto& n : s.notes)
        notes += (notes.size() > 1 ? "," : "") + std::string("{\"at_ns\":") +
                 Number(session_cli::Between(s.firstNs, n.atNs)) + ",\"text\":" + common::JsonString(n.text) + "}";
    field("notes", notes + "]");
    field("damaged_blocks", std::to_string(s.damaged.size()));
    std::string damaged = "[";
    for (const auto& d : s.damaged)
        damaged += (damaged.size() > 1 ? "," : "") + std::string("{\"offset\":") + std::to_string(d.offset) +
                   ",\"why\":" + common::JsonString(d.why) + "}";
    field("damaged", damaged + "]");
    std::printf("%s}\n", out.c_str());
}

constexpr const char* kValueNames[40] = {
    "P1", "P2", "P3", "P4", "P5", "P6",  "P7",  "P8",  "P9",        "P10",         "P11", "P12",    "R1", "R2",
    "R3", "R4", "R5", "R6", "R7", "R8",  "R9",  "R10", "R11",       "R12",         "F1",  "F2",     "F3", "F4",
    "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Verbunden", "USB_Version", "PID", "Reserve"};

int PrintCsv(session::Reader& reader)
{
    std::string row = "time_s,utc,entry,took_ns,arg1,arg2";
    for (const char* name : kValueNames)
        row += std::string(",") + name;
    std::printf("%s\n", row.c_str());
    for (session::Reader::Item item; reader.Next(item);) {
        if (item.is_note)
            continue;
        const session::Call& c = item.call;
        char time[48];
        const std::int64_t ns = c.began_ns;
        std::snprintf(time, sizeof time, "%s%" PRId64 ".%09" PRId64, ns < 0 ? "-" : "",
                      (ns < 0 ? -(ns / 1'000'000'000) : ns / 1'000'000'000),
                      (ns < 0 ? -(ns % 1'000'000'000) : ns % 1'000'000'000));
        row = std::string(time) + "," + Utc(c.began_utc_ns) + "," + session::EntryName(c.entry) + "," +
              Number(c.took_ns) + "," + Exact(c.args[0]) + "," + Exact(c.args[1]);
        for (const double v : c.values)
            row += "," + Exact(v);
        row += "\n";
        if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size()) {
            Say("cannot write the rows");
            return kCannot;
        }
    }
    for (const auto& d : reader.damaged())
        Say("damaged block at byte " + std::to_string(d.offset) + ": " + d.why);
    return std::fflush(stdout) == 0 ? kDone : kCannot;
}

int Verify(const std::string& file, session::Reader& reader)
{
    std::uint64_t calls = 0;
    for (session::Reader::Item item; reader.Next(item);)
        calls += item.is_note ? 0 : 1;
    for (const auto& d : reader.damaged())
        std::printf("%s: damaged block at byte %" PRIu64 ": %s\n", file.c_str(), d.offset, d.why.c_str());
    std::printf("%s: %" PRIu64 " whole blocks, %zu damaged, %" PRIu64 " calls\n", file.c_str(), reader.blocks(),
                reader.damaged().size(), calls);
    return reader.damaged().empty() ? kDone : kDamaged;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return kDone;
    }
    const bool json = args.size() == 3 && args[0] == "info" && args[1] == "--json";
    const bool known = !args.empty() && (args[0] == "info" || args[0] == "csv" || args[0] == "verify");
    if (!known || !(args.size() == 2 || json)) {
        Say(args.empty() ? std::string("a command is missing")
            : !known     ? "unknown command '" + args[0] + "'"
                         : "'" + args[0] + "' takes " + (args[0] == "info" ? "[--json] " : "") + "one FILE");
        std::fputs("\n", stderr);
        std::fputs(kUsage, stderr);
        return kCannot;
    }
    const std::string& file = args.back();
    std::string why;
    auto reader = session::Reader::Open(std::filesystem::path(std::u8string(file.begin(), file.end())), why);
    if (!reader) {
        Say(why);
        return kCannot;
    }
    if (args[0] == "csv")
        return PrintCsv(*reader);
    if (args[0] == "verify")
        return Verify(file, *reader);
    const session_cli::Summary s = session_cli::Summarise(*reader);
    if (json)
        PrintJson(file, s);
    else
        PrintInfo(file, s);
    return std::fflush(stdout) == 0 ? kDone : kCannot;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(common::Utf8(argv[i]));
    _setmode(_fileno(stdout), _O_BINARY);  // rows end in LF, as on Linux
#else
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
#endif
    return Run(arguments);
}
