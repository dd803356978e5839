/*
 * Turns the command line's MQTT texts into checked values and gathers them, with what the
 * surroundings supply, into one Station. ParseUrl and ParseSize work on a single text each and
 * report a refusal by returning false; MakeStation takes options already parsed, adds the
 * password, topic, run id and spool folder, and reports failure as an exit status. Results are
 * written to the caller's variable only once everything has passed, so a failure leaves the
 * earlier value standing.
 */
#include "read/mqtt_options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "read/options.h"
#include "read/platform.h"
#include "read/records.h"
#include "session/session.h"

namespace reader::mqtt {

namespace {

// Five digits at most reach from_chars, so the int cannot overflow: 99999 is parsed and then fails
// the range check. An empty text, a sign or a space is refused before that.
bool Port(std::string_view text, int& port)
{
    int n = 0;
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::from_chars(text.data(), text.data() + text.size(), n);
    if (n < 1 || n > 65535)
        return false;
    port = n;
    return true;
}

bool ValidHost(std::string_view host)
{
    // ':' is let through because an IPv6 address, its brackets already removed, contains it.
    return !host.empty() && host.find_first_of("/@?#[] \t") == std::string_view::npos;
}

// The first line of a file, without its line end.
int ReadFirstLine(const std::string& path, std::string& line, std::string& why)
{
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr) {
        why = "cannot read the password file " + path + ": " + std::strerror(errno);
        return 1;
    }
    char buffer[1024];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        why = "cannot read the password file " + path;
        return 1;
    }
    line.assign(buffer, n);
    // Without a line end find_first_of gives npos, the largest size_t, so min falls back to the
    // whole text. Cutting at '\r' as well handles files with Windows line ends.
    line.resize(std::min(line.find_first_of("\r\n"), line.size()));
    if (line.empty()) {
        why = "the password file " + path + " holds no password on its first line";
        return 1;
    }
    return 0;
}

int Readable(const std::string& path, const char* what, std::string& why)
{
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr) {
        why = std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno);
        return 1;
    }
    std::fclose(f);
    return 0;
}

// A new id at each start: the UTC time of the start and 32 random bits.
std::string RunId()
{
    const std::string utc = UtcText(UnixMilliseconds());  // 2027-01-02T18:05:12.345Z
    std::string stamp;
    // The first 19 characters end at the seconds, so 2027-01-02T18:05:12.345Z becomes
    // 20270102T180512; the Z is put back below, giving an id such as 20270102T180512Z-0012abcd.
    for (char c : utc.substr(0, 19))
        if (c != '-' && c != ':')
            stamp += c;
    std::random_device random;
    char tail[16];
    std::snprintf(tail, sizeof tail, "-%08x", static_cast<unsigned>(random()));
    return stamp + "Z" + tail;
}

}  // namespace

bool ParseUrl(const std::string& text, Url& url, std::string& why)
{
    const std::string expected = "mqtt://[USER@]HOST[:PORT] or mqtts://[USER@]HOST[:PORT]";
    std::string_view rest = text;
    Url u;
    if (rest.rfind("mqtt://", 0) == 0) {
        rest.remove_prefix(7);
    } else if (rest.rfind("mqtts://", 0) == 0) {
        rest.remove_prefix(8);
        u.tls = true;
        u.port = 8883;
    } else {
        why = expected + ", not '" + text + "'";
        return false;
    }
    // The last '@' divides user from host, so a user name may contain one itself: a@b@host gives
    // the user a@b.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view user = rest.substr(0, at);
        if (user.find(':') != std::string_view::npos) {
            why = "no password in the URL: give it with --mqtt-password-file FILE or VELMORIX_MQTT_PASSWORD";
            return false;
        }
        if (user.empty() || user.find('/') != std::string_view::npos) {
            why = expected + ": a user name before '@'";
            return false;
        }
        u.user = std::string(user);
        rest.remove_prefix(at + 1);
    }
    std::string_view host = rest;
    // Unset means no ':' was given and the scheme's default port stays. A ':' with nothing after
    // it sets an empty text, which Port refuses.
    std::optional<std::string_view> port;
    if (rest.rfind('[', 0) == 0) {  // [IPv6]
        const std::size_t close = rest.find(']');
        const std::string_view after = close == std::string_view::npos ? rest : rest.substr(close + 1);
        if (close == std::string_view::npos || (!after.empty() && after.front() != ':')) {
            why = expected + ", not '" + std::string(rest) + "'";
            return false;
        }
        host = rest.substr(1, close - 1);
        if (!after.empty())
            port = after.substr(1);
    } else if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // ValidHost fails on an empty host first, which keeps rest.front() from being called on an
    // empty view.
    if (!ValidHost(host) || (rest.front() != '[' && host.find(':') != std::string_view::npos)) {
        why = expected + ": a host name or address, not '" + std::string(rest) + "'";
        return false;
    }
    u.host = std::string(host);
    if (port && !Port(*port, u.port)) {
        why = "port '" + std::string(*port) + "': a port from 1 to 65535";
        return false;
    }
    url = u;
    return true;
}

std::string UrlText(const Url& url)
{
    // An IPv6 host is stored bare, so its brackets return here; otherwise its last group would run
    // into the port.
    const std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    return std::string(url.tls ? "mqtts://" : "mqtt://") + (url.user.empty() ? "" : url.user + "@") + host + ":" +
           std::to_string(url.port);
}

bool ParseSize(const std::string& text, std::uint64_t& bytes)
{
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end == text.data())
        return false;
    std::string suffix(end, text.data() + text.size());
    // "iB" has to be tried before "B", or KiB would be cut to Ki and refused. The unit goes only
    // if something stands before it, so 64KiB becomes K and 64 << 10 = 65536, while 100B keeps its
    // B and is refused.
    for (const char* unit : {"iB", "B"}) {
        const std::string u = unit;
        if (suffix.size() > u.size() && suffix.compare(suffix.size() - u.size(), u.size(), u) == 0) {
            suffix.resize(suffix.size() - u.size());
            break;
        }
    }
    int shift = 0;
    if (suffix == "K" || suffix == "k")
        shift = 10;
    else if (suffix == "M")
        shift = 20;
    else if (suffix == "G")
        shift = 30;
    else if (suffix == "T")
        shift = 40;
    else if (!suffix.empty())
        return false;
    // Tests for overflow before shifting: with T the largest n is 16777215, as 16777216 << 40
    // would be 2^64.
    if (n > (UINT64_MAX >> shift))
        return false;
    bytes = n << shift;
    return true;
}

std::string SafeName(const std::string& topic)
{
    std::string name;
    for (char c : topic) {
        // Works byte by byte, so a UTF-8 character of two bytes becomes two underscores.
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        name += keep ? c : '_';
    }
    return name;
}

int MakeStation(const Options& o, Station& station, std::string& why)
{
    Station s;
    s.url = o.mqttUrl;
    const std::string host = session::HostName();
    s.topic = o.topic.empty() ? "velmorix/" + SafeName(host.empty() ? "station" : host) : o.topic;
    // A topic without '/' gives npos, and npos + 1 wraps to 0, so the whole topic is the name;
    // site/hall/press gives press.
    s.name = s.topic.substr(s.topic.rfind('/') + 1);
    s.run = RunId();
    s.spoolLimit = o.spoolLimit;
    if (!o.mqttPasswordFile.empty()) {
        std::string password;
        if (const int status = ReadFirstLine(o.mqttPasswordFile, password, why))
            return status;
        // The file takes precedence over the variable, which is looked at only when no file is
        // named and counts only if the URL has a user.
        s.password = password;
    } else if (const char* password = std::getenv("VELMORIX_MQTT_PASSWORD"); password && !s.url.user.empty()) {
        s.password = std::string(password);
    }
    for (const auto& [path, what] :
         {std::pair{&o.mqttCa, "CA certificate file"}, std::pair{&o.mqttCert, "client certificate file"},
          std::pair{&o.mqttKey, "client key file"}}) {
        // Only opening is tried here; Publisher::Start passes the same three paths to
        // CheckTlsFiles later.
        if (!path->empty())
            if (const int status = Readable(*path, what, why))
                return status;
    }
    s.ca = o.mqttCa;
    s.cert = o.mqttCert;
    s.key = o.mqttKey;
    if (!o.spool.empty()) {
        s.spoolFolder = o.spool;
    } else {
        const std::string state = StateFolder();
        if (state.empty()) {
            why = "no folder for the spool: give one with --spool DIR";
            return 1;
        }
        s.spoolFolder = state + "/velmorix-read/spool/" + SafeName(s.topic);
    }
    station = std::move(s);
    return 0;
}

}  // namespace reader::mqtt
