// Texts as JSON strings, for every program's JSON output (the reader's
// records and MQTT payloads, quellvanz-check's report, quellvanz-session's
// summary).
#pragma once

#include <string>
#include <string_view>

namespace common {

// `text` in double quotes, with " and \ escaped and each control character
// as \u00XX; other bytes (UTF-8) as they are.
std::string JsonString(std::string_view text);

}  // namespace common
