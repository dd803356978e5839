// What the MQTT publisher is told on the command line and by its
// surroundings: the broker's URL, sizes with their suffixes, and the
// station's settings made from the options (the password read from its file
// or variable, the topic, the spool's folder).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace reader {
struct Options;
}

namespace reader::mqtt {

struct Url {
    bool tls = false;  // mqtts://
    std::string user;  // empty: none
    std::string host;  // a name, an IPv4 address or an IPv6 address without its brackets
    int port = 1883;
};

// mqtt://[USER@]HOST[:PORT] or mqtts://...; the port 1 to 65535, by default
// 1883 (mqtt) or 8883 (mqtts). False with the reason in `why`, which never
// repeats the part before an '@' (a password typed there stays unsaid).
bool ParseUrl(const std::string& text, Url& url, std::string& why);
// The URL as the messages name it: scheme, user, host and port.
std::string UrlText(const Url& url);

// "4096", "64K", "512M", "1G", "2T" (K, M, G, T: powers of 1024; "KiB",
// "MB", ... the same).
bool ParseSize(const std::string& text, std::uint64_t& bytes);

// The station's settings, as the publisher starts with them.
struct Station {
    Url url;
    std::optional<std::string> password;
    std::string ca, cert, key;  // empty: none (mqtts without a CA: the system's certificates)
    std::string topic;          // the prefix of status, meta and ticks
    std::string name;           // the station: the topic's last level
    std::string run;            // this run's id
    std::string spoolFolder;    // UTF-8
    std::uint64_t spoolLimit = 0;
};

// The password from --mqtt-password-file (its first line) or the variable
// VELMORIX_MQTT_PASSWORD, the files checked for reading, the default topic
// (velmorix/<host name>) and spool folder (<state folder>/velmorix-read/spool/
// <topic made safe>), a new run id. Returns 0, or the exit status (1: a file
// that cannot be read) with one line in `why`.
int MakeStation(const Options& o, Station& station, std::string& why);

// A topic as a file name: letters, digits, '.', '-' kept, all else '_'.
std::string SafeName(const std::string& topic);

inline constexpr std::uint64_t kDefaultSpoolLimit = 1ull << 30;
inline constexpr std::uint64_t kSmallestSpoolLimit = 64ull << 10;

}  // namespace reader::mqtt
