/*
 * Builds the JSON texts for the ticks and meta topics by joining strings, with text values going
 * through common::JsonString and numbers written directly. Both functions depend only on their
 * arguments and keep no state, so equal input gives equal text, and Publisher::setMeta ignores a
 * text equal to the one it holds.
 */
#include "read/mqtt_payloads.h"

#include "common/json_text.h"

#include <charconv>
#include <cmath>

namespace reader::mqtt {

std::string TickLine(const Station& station, const std::string& jsonLine)
{
    // substr(1) drops the line's opening brace, so {"seq":5} continues after the run's comma. The
    // line must begin with '{' and have at least one member; an empty string would make substr
    // throw.
    return "{\"station\":" + common::JsonString(station.name) + ",\"run\":" + common::JsonString(station.run) + "," +
           jsonLine.substr(1);
}

std::string MetaJson(const Station& station, const std::string& programVersion, const Record& last,
                     const measure::State& s, const std::vector<int>& channels, int intervalMs, std::uint64_t dropped)
{
    std::string json =
        "{\"station\":" + common::JsonString(station.name) + ",\"run\":" + common::JsonString(station.run) +
        ",\"program\":\"velmorix-read\",\"version\":" + common::JsonString(programVersion) +
        ",\"model\":" + common::JsonString(last.model) + ",\"usb_version\":" + common::JsonString(last.version) +
        ",\"header\":" + common::JsonString(last.header) + ",\"interval_ms\":" + std::to_string(intervalMs) +
        ",\"batch_ms\":100,\"channels\":[";
    bool first = true;
    for (int ch : channels) {
        // JSON has no NaN or infinity, so a period that is not finite stays null.
        char period[32] = "null";
        if (std::isfinite(s.Periodenlaenge_double[ch])) {
            // to_chars writes no terminator, hence the byte held back for it. Unlike printf it
            // ignores the locale, so the decimal sign is a point, as JSON requires.
            const auto end = std::to_chars(period, period + sizeof period - 1, s.Periodenlaenge_double[ch]).ptr;
            *end = '\0';
        }
        // Channels are indexed from 0 in the state and numbered from 1 in the message.
        json += std::string(first ? "" : ",") + "{\"channel\":" + std::to_string(ch + 1) + ",\"period\":" + period +
                ",\"decimals\":" + std::to_string(s.Nachkommastellen[ch]) + "}";
        first = false;
    }
    return json + "],\"spool_dropped\":" + std::to_string(dropped) + "}";
}

}  // namespace reader::mqtt
