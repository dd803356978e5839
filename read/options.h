// The reader's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "read/mqtt_options.h"

namespace reader {

enum class Format { Text, Csv, Jsonl };

struct PeriodSetting {
    int ch = 0;        // 0..7
    std::string text;  // as typed into the window's edit
};

struct Options {
    std::optional<Format> format;  // none: text on a terminal, else CSV
    int intervalMs = 10;
    std::optional<int> decimals;                        // decimal places of every channel
    std::vector<PeriodSetting> periods;                 // --period N=LENGTH, in the given order
    std::optional<int> reference;                       // channel 0..7 whose reference search starts
    std::vector<int> channels{0, 1, 2, 3, 4, 5, 6, 7};  // shown, ascending
    std::optional<std::int64_t> count;
    std::optional<double> durationSeconds;
    std::string output;  // empty: standard output
    std::string record;  // a session file of every call into the library; empty: none
    bool force = false;
    // Publishing to an MQTT broker (empty mqtt: none).
    std::string mqtt;  // the URL as given
    mqtt::Url mqttUrl;
    std::string topic;  // empty: velmorix/<host name>
    std::string spool;  // empty: the station's own folder
    std::uint64_t spoolLimit = mqtt::kDefaultSpoolLimit;
    bool spoolLimitGiven = false;
    std::string mqttCa, mqttCert, mqttKey, mqttPasswordFile;
    bool stats = false;
    bool help = false;
    bool version = false;
};

inline constexpr int kMinIntervalMs = 10;

// Reads the arguments after the program's name. A wrong command line gives
// false and one line in `why`. A period length is read by the window's rules
// (common::StrToFloat with `settings`, the user's number settings) and
// rejected with the window's error text.
bool ParseOptions(const std::vector<std::string>& args, const common::TFormatSettings& settings, Options& o,
                  std::string& why);

// What --help prints.
extern const char* const kHelpText;

}  // namespace reader
