/*
 * Turns the argument list into one Options value, or into false and a reason. ParseOptions looks
 * each argument up in two tables: a flag row sets a bool through a member pointer, a value row
 * hands the text to its Take function. Those functions check the text with the small parsers at
 * the top before storing it, and channel numbers change there from the user's 1 to 8 to the
 * program's 0 to 7. Rules that join several options wait until the whole list has been read, so
 * the order of the arguments does not matter to them.
 */
#include "read/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <string_view>
#include <utility>

#include "common/numbers.h"
#include "measure/state.h"

namespace reader {

// Limits and defaults are typed out here by hand. A change to kMinIntervalMs, to a default in
// Options or to a range in a Take function has to be repeated in this text, and in the expected
// column of kValueOptions where it is named.
const char* const kHelpText =
    "Usage: velmorix-read [OPTION]...\n"
    "Reads a Velmorix evaluation electronics through quellvanz.dll, as velmorix-demo does,\n"
    "and writes one record per tick instead of showing a window.\n"
    "\n"
    "  --format text|csv|jsonl  text: a table that stands still on a terminal (the default there);\n"
    "                           csv: a header row, then one row per tick (the default elsewhere);\n"
    "                           jsonl: one JSON object per tick\n"
    "  --interval MS            poll every MS milliseconds, at least 10 (default 10)\n"
    "  --count N                stop after N ticks\n"
    "  --duration S             stop after S seconds\n"
    "  --channels LIST          the channels to write, e.g. 1,3-5 (default 1-8)\n"
    "  --decimals D             decimal places of every channel, 0 to 18 (default 3)\n"
    "  --period N=LENGTH        period length of channel N, written as in the window's edit\n"
    "                           (default 0.001 for channel 1, 1 for the others); may be repeated\n"
    "  --reference N            start the reference search of channel N once, when the device\n"
    "                           is first connected, as the window's button does\n"
    "  --output FILE            append the records to FILE; a CSV file must have the same columns\n"
    "  --force                  with --output: start FILE anew instead of appending;\n"
    "                           with --record: write over a recording already there\n"
    "  --record FILE            write every call into quellvanz.dll (arguments, the 40 values,\n"
    "                           start and duration) to the session file FILE, made anew, beside\n"
    "                           any other output; quellvanz-session reads it, the simulator\n"
    "                           replays it\n"
    "  --mqtt URL               also publish every tick to an MQTT broker: mqtt://[USER@]HOST[:PORT]\n"
    "                           (default port 1883) or mqtts://... (TLS, default port 8883)\n"
    "  --topic PREFIX           topics PREFIX/status, PREFIX/meta, PREFIX/ticks\n"
    "                           (default velmorix/<host name>)\n"
    "  --spool DIR              keep the batches not yet acknowledged by the broker in DIR (default\n"
    "                           $XDG_STATE_HOME/velmorix-read/spool/<topic>, or ~/.local/state/...;\n"
    "                           on Windows %LOCALAPPDATA%\\velmorix-read\\spool\\<topic>)\n"
    "  --spool-limit SIZE       the spool's size at most, in bytes or with K, M, G or T (powers of\n"
    "                           1024), at least 64K (default 1G); past it the oldest batches go\n"
    "  --mqtt-ca FILE           with mqtts: trust the CA certificates in FILE (default: the system's)\n"
    "  --mqtt-cert FILE         with mqtts: the client certificate, with --mqtt-key FILE its key\n"
    "  --mqtt-key FILE\n"
    "  --mqtt-password-file FILE  the broker password, the first line of FILE (else the variable\n"
    "                           VELMORIX_MQTT_PASSWORD); used with the URL's USER\n"
    "  --stats                  at the end, write the ticks made, their rate and the largest gap\n"
    "                           between two ticks to standard error\n"
    "  --help                   this text\n"
    "  --version                the program's version\n"
    "\n"
    "Each record holds the tick's sequence number, its time since the start (ms) and in UTC,\n"
    "the connection state, model, USB version and header line, and per channel the value,\n"
    "its text as the window shows it, ok or error, the error text and the reference button's\n"
    "caption. Ticks keep fixed deadlines; ticks the system made late are not made up, and the\n"
    "sequence number counts the ticks made.\n"
    "\n"
    "Ctrl+C or SIGTERM stops polling, closes the device (USBClose) and ends with status 0.\n"
    "With --mqtt, a broker that cannot be reached is no error: the batches wait in the spool\n"
    "and go once it is back. A broker that refuses the login ends the reader with status 1.\n"
    "Exit status: 0 done, 1 no library, a library without its four entry points, a failing\n"
    "call, a write error, a session file that cannot be made (a session file that cannot be\n"
    "written on is said once, the readout goes on, and the status at the end is 1), a file for\n"
    "--mqtt that cannot be read or a login the broker refused; 2 a wrong command line.\n";

namespace {

// A whole number in [low, high], digits only.
bool WholeNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value)
{
    // from_chars alone would accept a minus sign and would stop without an error at the first
    // other character, reading "12ab" as 12. The empty text needs its own test, since all_of is
    // true for it.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits comes back with an error code and is refused like one out of
    // range. After a refusal `value` may already hold the number, so callers use it only on true.
    return result.ec == std::errc() && value >= low && value <= high;
}

// Takes the channel as the user counts it and gives the index: "1" becomes 0, "8" becomes 7. On
// false `ch` keeps its old value.
bool Channel(const std::string& text, int& ch)
{
    std::int64_t n = 0;
    if (!WholeNumber(text, 1, measure::kChannels, n))
        return false;
    ch = static_cast<int>(n - 1);
    return true;
}

// "1,3-5": channels and ranges, in any order; each channel once, ascending.
bool ChannelList(const std::string& text, std::vector<int>& channels)
{
    // One mark per channel instead of a list: repeated and overlapping items fall together, and
    // reading the marks from the front gives the ascending order that Options::channels promises.
    std::vector<bool> chosen(measure::kChannels, false);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(',', start);
        // With a comma at the very end, `start` equals the text's length and substr gives an empty
        // item. Channel refuses that, so "1," and "1,,3" and an empty list are all wrong.
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t dash = item.find('-');
        int first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!Channel(item, first))
                return false;
            last = first;
        } else if (!Channel(item.substr(0, dash), first) || !Channel(item.substr(dash + 1), last) || last < first) {
            return false;
        }
        for (int ch = first; ch <= last; ++ch)
            chosen[ch] = true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The old list goes only now that the whole text has been accepted. "4,1-2,2" has marked 3, 0
    // and 1 and gives {0, 1, 3}; at least one channel is always marked here.
    channels.clear();
    for (int ch = 0; ch < measure::kChannels; ++ch)
        if (chosen[ch])
            channels.push_back(ch);
    return true;
}

// Reads with a decimal point whatever the user's number settings are, unlike a period length,
// which follows `settings`.
bool Seconds(const std::string& text, double& seconds)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The end pointer must have reached the end of the text, or "60s" would pass as 60. from_chars
    // also reads "inf" and "nan", which isfinite turns away.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(seconds) && seconds > 0;
}

// Splits N=LENGTH at the first equals sign: "2=0.5" gives channel index 1 and the text "0.5".
// `period` may be half filled on false, which is why TakePeriod passes a local one.
bool Period(const std::string& text, const common::TFormatSettings& settings, PeriodSetting& period, std::string& why)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || !Channel(text.substr(0, equals), period.ch)) {
        why = "--period: N=LENGTH with a channel N from 1 to 8, not '" + text + "'";
        return false;
    }
    period.text = text.substr(equals + 1);
    try {
        // Called only for the exception it throws on a text it cannot read. The number is dropped,
        // and the text as typed is what Options keeps.
        common::StrToFloat(period.text, settings);
    } catch (const std::exception& e) {
        why = "--period " + text.substr(0, equals) + ": " + e.what();
        return false;
    }
    return true;
}

// The options that take no value, and what each switches on.
struct Flag {
    std::string_view name;
    // A pointer to the member, so that one assignment in ParseOptions serves every row and a new
    // flag needs no code there.
    bool Options::*target;
};
// "-h" is the one name without two dashes. ParseOptions therefore searches this table before it
// turns away arguments that do not begin with "--".
constexpr Flag kFlags[] = {{"--help", &Options::help},
                           {"-h", &Options::help},
                           {"--version", &Options::version},
                           {"--force", &Options::force},
                           {"--stats", &Options::stats}};

// The options that take a value, and how each takes it. A value it refuses
// gives "NAME: EXPECTED, not 'VALUE'", unless the option has said why itself.
struct ValueOption {
    std::string_view name;
    // Null when `take` fills `why` itself; ParseOptions then leaves that reason as it is.
    const char* expected;
    // One signature for all rows, so the table can hold plain function pointers; functions that
    // need neither the number settings nor `why` leave those parameters unnamed.
    bool (*take)(const std::string& value, const common::TFormatSettings& settings, Options& o, std::string& why);
};

bool TakeFormat(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    constexpr std::pair<std::string_view, Format> kFormats[] = {
        {"text", Format::Text}, {"csv", Format::Csv}, {"jsonl", Format::Jsonl}};
    for (const auto& [name, format] : kFormats) {
        // The comparison is exact, so "CSV" is refused. Without this option `format` stays empty,
        // which is different from any of the three values.
        if (value == name) {
            o.format = format;
            return true;
        }
    }
    return false;
}

bool TakeInterval(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    std::int64_t n = 0;
    // The upper limit is one hour, 3,600,000 ms, which also keeps the cast to int below from
    // losing anything.
    if (!WholeNumber(value, kMinIntervalMs, 3'600'000, n))
        return false;
    o.intervalMs = static_cast<int>(n);
    return true;
}

bool TakeCount(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    std::int64_t n = 0;
    // No limit but the type's own: a number past INT64_MAX already fails in from_chars. Zero is
    // refused, as running without a limit is expressed by leaving the option out.
    if (!WholeNumber(value, 1, INT64_MAX, n))
        return false;
    o.count = n;
    return true;
}

bool TakeDuration(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    double seconds = 0;
    if (!Seconds(value, seconds))
        return false;
    o.durationSeconds = seconds;
    return true;
}

bool TakeChannels(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    // A second --channels replaces the first list and does not add to it.
    return ChannelList(value, o.channels);
}

bool TakeDecimals(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    std::int64_t n = 0;
    // Zero is a real choice here; the optional in Options keeps it apart from an option not given.
    if (!WholeNumber(value, 0, 18, n))
        return false;
    o.decimals = static_cast<int>(n);
    return true;
}

bool TakePeriod(const std::string& value, const common::TFormatSettings& settings, Options& o, std::string& why)
{
    PeriodSetting period;
    if (!Period(value, settings, period, why))
        return false;
    // Each --period adds an entry, even for a channel named before, so the list can hold the same
    // channel twice, in the order given.
    o.periods.push_back(period);
    return true;
}

bool TakeReference(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    int ch = 0;
    if (!Channel(value, ch))
        return false;
    // There is room for one channel only: a later --reference replaces the earlier one.
    o.reference = ch;
    return true;
}

bool TakeRecord(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    // An empty value, as from "--record=", would read in Options as no recording at all, so it is
    // refused instead of being silently ignored.
    if (value.empty())
        return false;
    o.record = value;
    return true;
}

bool TakeOutput(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    // Empty stands for standard output in Options, so "--output=" must not get through as a file
    // name.
    if (value.empty())
        return false;
    o.output = value;
    return true;
}

bool TakeMqtt(const std::string& value, const common::TFormatSettings&, Options& o, std::string& why)
{
    if (!mqtt::ParseUrl(value, o.mqttUrl, why)) {
        why = "--mqtt: " + why;
        return false;
    }
    // Set only after the URL has been parsed: MqttOptionsFit takes a non-empty `mqtt` as the sign
    // that publishing is on, and then relies on the parts in `mqttUrl`.
    o.mqtt = value;
    return true;
}

// A topic prefix: levels apart by '/', no wildcards, none empty.
bool TakeTopic(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    // The test for empty has to come first, because front() and back() may not be called on an
    // empty string. MQTT allows neither the wildcards nor a null character in the topic of a
    // published message.
    if (value.empty() || value.find_first_of("+#") != std::string::npos || value.front() == '/' ||
        value.back() == '/' || value.find("//") != std::string::npos || value.find('\0') != std::string::npos)
        return false;
    o.topic = value;
    return true;
}

bool TakeSpoolLimit(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    std::uint64_t bytes = 0;
    if (!mqtt::ParseSize(value, bytes) || bytes < mqtt::kSmallestSpoolLimit)
        return false;
    o.spoolLimit = bytes;
    // The limit has a default, so its value cannot tell whether the user gave one; MqttOptionsFit
    // needs to know that.
    o.spoolLimitGiven = true;
    return true;
}

// An option that names a file or folder.
template <std::string Options::*target>
bool TakeName(const std::string& value, const common::TFormatSettings&, Options& o, std::string&)
{
    // MqttOptionsFit reads an empty member as an option not given, so an empty value may not be
    // stored.
    if (value.empty())
        return false;
    o.*target = value;
    return true;
}

// A new option needs a row here, a Take function and its lines in kHelpText, and a row in
// MqttOptionsFit if it serves publishing only. A null second column is right only where the
// function gives a reason for each refusal.
constexpr ValueOption kValueOptions[] = {
    {"--format", "text, csv or jsonl", TakeFormat},
    {"--interval", "whole milliseconds from 10 to 3600000", TakeInterval},
    {"--count", "a whole number of ticks above 0", TakeCount},
    {"--duration", "seconds above 0, such as 60 or 0.5", TakeDuration},
    {"--channels", "channels 1 to 8 and ranges, such as 1,3-5", TakeChannels},
    {"--decimals", "0 to 18", TakeDecimals},
    {"--period", nullptr, TakePeriod},  // says why itself
    {"--reference", "a channel from 1 to 8", TakeReference},
    {"--output", "a file name", TakeOutput},
    {"--record", "a file name", TakeRecord},
    {"--mqtt", nullptr, TakeMqtt},  // says why itself, never repeating the URL's user part
    {"--topic", "a topic such as velmorix/station-1, without + and #", TakeTopic},
    {"--spool", "a folder name", TakeName<&Options::spool>},
    {"--spool-limit", "a size of at least 64K, such as 500M or 2G", TakeSpoolLimit},
    {"--mqtt-ca", "a file name", TakeName<&Options::mqttCa>},
    {"--mqtt-cert", "a file name", TakeName<&Options::mqttCert>},
    {"--mqtt-key", "a file name", TakeName<&Options::mqttKey>},
    {"--mqtt-password-file", "a file name", TakeName<&Options::mqttPasswordFile>},
};

// What the options that only serve publishing need of the others.
bool MqttOptionsFit(const Options& o, std::string& why)
{
    // Whether each option was given is judged by its text not being empty, which works because the
    // Take functions refuse empty values. The first row that breaks the rule is the one reported.
    const std::pair<const char*, bool> onlyWithMqtt[] = {
        {"--topic", !o.topic.empty()},
        {"--spool", !o.spool.empty()},
        {"--spool-limit", o.spoolLimitGiven},
        {"--mqtt-ca", !o.mqttCa.empty()},
        {"--mqtt-cert", !o.mqttCert.empty()},
        {"--mqtt-key", !o.mqttKey.empty()},
        {"--mqtt-password-file", !o.mqttPasswordFile.empty()},
    };
    for (const auto& [name, given] : onlyWithMqtt) {
        if (given && o.mqtt.empty()) {
            why = std::string(name) + ": only with --mqtt URL";
            return false;
        }
    }
    // Past the loop none of the publishing options can be set without a URL, so nothing is left to
    // compare.
    if (o.mqtt.empty())
        return true;
    if (!o.mqttUrl.tls && (!o.mqttCa.empty() || !o.mqttCert.empty() || !o.mqttKey.empty())) {
        why = "--mqtt-ca, --mqtt-cert and --mqtt-key: only with an mqtts:// URL";
        return false;
    }
    // True when exactly one of the two is empty; both given or both missing is fine.
    if (o.mqttCert.empty() != o.mqttKey.empty()) {
        why = "--mqtt-cert and --mqtt-key: the one needs the other";
        return false;
    }
    // Concerns the file only; the environment variable named in the help text is not looked at
    // here.
    if (!o.mqttPasswordFile.empty() && o.mqttUrl.user.empty()) {
        why = "--mqtt-password-file: the URL needs the user, mqtt://USER@HOST";
        return false;
    }
    return true;
}

}  // namespace

// Writes into `o` as it goes, so after false it may hold the options read up to the error. Options
// not given keep what `o` held before, so a fresh Options supplies the defaults. --help and
// --version do not end the reading: a wrong argument after them still gives false.
bool ParseOptions(const std::vector<std::string>& args, const common::TFormatSettings& settings, Options& o,
                  std::string& why)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Cuts at the first equals sign only: "--period=2=0.5" becomes the name "--period" and the
        // value "2=0.5". The optional tells "--output=", an empty value, from "--output", whose
        // value is the next argument. The value is copied before resize cuts it off.
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        const auto flag =
            std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag& f) { return f.name == name; });
        if (flag != std::end(kFlags)) {
            // "--force=no" would otherwise switch the flag on.
            if (inlineValue) {
                why = name + " takes no value";
                return false;
            }
            o.*(flag->target) = true;
            continue;
        }
        if (name.rfind("--", 0) != 0) {
            why = "unknown argument '" + name + "'";
            return false;
        }
        const auto option = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                         [&](const ValueOption& v) { return v.name == name; });
        if (option == std::end(kValueOptions)) {
            why = "unknown option '" + name + "'";
            return false;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is the value even if it begins with dashes; moving `i` on keeps
            // the loop from reading it again as an option.
            value = args[++i];
        } else {
            why = name + " needs a value";
            return false;
        }
        if (!option->take(value, settings, o, why)) {
            // Replaces whatever `why` holds with the common wording; without an expected text the
            // reason from `take` stands.
            if (option->expected)
                why = name + ": " + option->expected + ", not '" + value + "'";
            return false;
        }
    }
    // Checked after the loop, so --force may stand before the option it belongs to.
    if (o.force && o.output.empty() && o.record.empty()) {
        why = "--force: only with --output FILE or --record FILE";
        return false;
    }
    return MqttOptionsFit(o, why);
}

}  // namespace reader
