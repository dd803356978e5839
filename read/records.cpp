/*
 * Takes what the window shows after a tick into a Record and writes that Record as a CSV row, a
 * JSON line or a text block. MakeRecord alone reads the measuring state; the three writers see
 * only the Record, so they agree on its content. They return finished text with its line ends and
 * leave the output to the caller. CsvHeader and MakeRecord must be given the same channel list in
 * the same order, or the columns no longer fit their names.
 */
#include "read/records.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/json_text.h"
#include "measure/shown.h"

namespace reader {

namespace {

// The shortest text that reads back as the same double, with a decimal point
// whatever the locale; empty for a value that is not finite.
std::string NumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // The longest text this form yields, such as -2.2250738585072014e-308, has 24 characters.
    // to_chars adds no terminating zero, so the end comes from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Rounds to a fixed number of decimals: 1234.5678 gives "1234.568" with 3 and "1235" with 0. Meant
// for times in milliseconds, which stay far below the 48 characters of the buffer.
std::string FixedText(double value, int decimals)
{
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string CsvField(const std::string& field)
{
    // Blanks at either end are quoted as well, because some CSV readers strip them from a bare
    // field.
    const bool quote = field.find_first_of(",\"\r\n") != std::string::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote)
        return field;
    std::string out = "\"";
    for (char c : field) {
        // A quote inside the field is doubled, so a"b is written as "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// JSON has no notation for NaN or infinity, so a value that is not finite becomes null just as a
// missing one does.
std::string JsonNumber(std::optional<double> value)
{
    const std::string text = value ? NumberText(*value) : std::string();
    return text.empty() ? "null" : text;
}

// Characters, not bytes: the texts hold umlauts.
std::size_t Width(const std::string& text)
{
    std::size_t n = 0;
    // In UTF-8 every byte after a character's first has the form 10xxxxxx and is not counted: "ü"
    // is the two bytes C3 BC and counts as one.
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string Padded(const std::string& text, std::size_t width)
{
    const std::size_t w = Width(text);
    // Text that is already wide enough is returned uncut. The test also keeps width - w from
    // wrapping round, since both are unsigned.
    return w >= width ? text : text + std::string(width - w, ' ');
}

}  // namespace

Record MakeRecord(std::int64_t seq, double ms, std::string utc, const measure::TickValues& tick,
                  const measure::State& s, const std::vector<int>& channels)
{
    const measure::Shown& shown = s.shown;
    Record r;
    r.seq = seq;
    r.ms = ms;
    r.utc = std::move(utc);
    r.state = tick.USB_Device_verbunden;
    r.model = s.USB_Geraet;
    r.version = s.USB_Version_str;
    r.header = shown.header;
    // The indices start at 0 and must be valid for shown.channels, while the record numbers
    // channels from 1. Order and repeats are kept.
    for (int ch : channels) {
        const measure::ChannelShown& channel = shown.channels[ch];
        ChannelRecord out;
        out.channel = ch + 1;
        out.text = channel.text;
        // Only a shown error clears ok, so a channel that shows no value still counts as ok, with
        // its value left empty.
        out.ok = channel.showing != measure::Showing::Error;
        if (!out.ok)
            out.error = channel.text;
        // A value that is not finite has no number to write.
        if (channel.showing == measure::Showing::Value && channel.number && std::isfinite(*channel.number))
            out.value = channel.number;
        out.ref = channel.refCaption;
        r.channels.push_back(std::move(out));
    }
    return r;
}

std::string UtcText(std::int64_t unixMilliseconds)
{
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds(unixMilliseconds)};
    // floor, not a cast, rounds down before 1970 too: -1 ms falls on 1969-12-31 and leaves
    // 23:59:59.999, where a cast would leave a negative time of day.
    const sys_days day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{t - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return buffer;
}

std::string CsvHeader(const std::vector<int>& channels)
{
    std::string line = "seq,ms,utc,state,model,version,header";
    // Five columns a channel, in the order CsvRow writes them; a change here needs the same change
    // there. Index 2 gives value3,text3,ok3,error3,ref3.
    for (int ch : channels) {
        const std::string n = std::to_string(ch + 1);
        line += ",value" + n + ",text" + n + ",ok" + n + ",error" + n + ",ref" + n;
    }
    return line + "\n";
}

std::string CsvRow(const Record& r)
{
    // utc goes in unquoted and so must hold no comma or quote, as the form made by UtcText does
    // not.
    std::string line = std::to_string(r.seq) + "," + FixedText(r.ms, 3) + "," + r.utc + "," + NumberText(r.state) +
                       "," + CsvField(r.model) + "," + CsvField(r.version) + "," + CsvField(r.header);
    for (const ChannelRecord& ch : r.channels) {
        // A missing value leaves its cell empty but keeps the comma, so the row has as many
        // columns as the header.
        line += "," + (ch.value ? NumberText(*ch.value) : std::string()) + "," + CsvField(ch.text) + "," +
                (ch.ok ? "ok" : "error") + "," + CsvField(ch.error) + "," + CsvField(ch.ref);
    }
    return line + "\n";
}

std::string JsonLine(const Record& r)
{
    // ms bypasses JsonNumber and therefore has to be finite.
    std::string line = "{\"seq\":" + std::to_string(r.seq) + ",\"ms\":" + FixedText(r.ms, 3) +
                       ",\"utc\":" + common::JsonString(r.utc) + ",\"state\":" + JsonNumber(r.state) +
                       ",\"model\":" + common::JsonString(r.model) + ",\"version\":" + common::JsonString(r.version) +
                       ",\"header\":" + common::JsonString(r.header) + ",\"channels\":[";
    bool first = true;
    for (const ChannelRecord& ch : r.channels) {
        line += first ? "" : ",";
        first = false;
        line += "{\"channel\":" + std::to_string(ch.channel) + ",\"value\":" + JsonNumber(ch.value) +
                ",\"text\":" + common::JsonString(ch.text) + ",\"ok\":" + (ch.ok ? "true" : "false") +
                ",\"error\":" + common::JsonString(ch.error) + ",\"ref\":" + common::JsonString(ch.ref) + "}";
    }
    return line + "]}\n";
}

// Must equal the number of line ends TextBlock writes, or the cursor goes back to the wrong line:
// two channels make three lines.
int TextBlockLines(const Record& r) { return 1 + static_cast<int>(r.channels.size()); }

std::string TextBlock(const Record& r, bool terminal, int linesToRewrite)
{
    // Erases from the cursor to the end of the line; without it the tail of a longer earlier line
    // would stay on the screen.
    const char* const kClearToEnd = terminal ? "\x1b[K" : "";
    std::string out;
    // The first block passes 0 and must not send the sequence, since terminals take a count of 0
    // as 1 and would go up a line.
    if (terminal && linesToRewrite > 0)
        out += "\x1b[" + std::to_string(linesToRewrite) + "F";  // to the start of the block's first line
    const std::string state = NumberText(r.state);
    out += Padded("#" + std::to_string(r.seq), 9) + Padded(FixedText(r.ms, 0) + " ms", 12) + r.utc + "  " +
           Padded("state " + (state.empty() ? std::string("?") : state), 9) + r.header + kClearToEnd + "\n";
    // A caption of 26 characters or more is not cut; it pushes the columns after it to the right.
    for (const ChannelRecord& ch : r.channels) {
        out += "  " + std::to_string(ch.channel) + "  " + Padded(ch.text, 26) + Padded(ch.ok ? "ok" : "error", 7) +
               ch.ref + kClearToEnd + "\n";
    }
    return out;
}

}  // namespace reader
