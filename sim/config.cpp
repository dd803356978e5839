#include "sim/config.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "sim/number_text.h"

namespace sim {

namespace {

// ---------------------------------------------------------------------------
// Value parsers. Each returns false and fills `why` when the text is not a
// value of its kind.

// A whole number in [low, high], decimal digits only (no sign for low >= 0).
bool ParseWhole(std::string_view text, long long low, long long high, double& out, std::string& why)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < low || value > high) {
        why = "'" + std::string(text) + "' is not a whole number from " + WholeText(low) + " to " + WholeText(high);
        return false;
    }
    out = static_cast<double>(value);
    return true;
}

// A finite decimal number in [low, high].
bool ParseReal(std::string_view text, double low, double high, double& out, std::string& why)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value) || value < low || value > high) {
        why = "'" + std::string(text) + "' is not a number from " + NumberText(low) + " to " + NumberText(high);
        return false;
    }
    out = value;
    return true;
}

// Seconds of a cycle phase: more than 0, at most a day.
bool ParsePhase(std::string_view text, double& out, std::string& why)
{
    if (!ParseReal(text, 0.0, 86400.0, out, why))
        return false;
    // ParseReal lets 0 through because its range includes the bounds. `out` is already set by now,
    // so a caller must discard it on failure.
    if (out <= 0.0) {
        why = "a cycle phase must last longer than 0 s";
        return false;
    }
    return true;
}

// "X/Y": two phase lengths in seconds.
bool ParseCycle(std::string_view text, double& first, double& second, std::string& why)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        why = "'" + std::string(text) + "' is not a cycle SECONDS/SECONDS";
        return false;
    }
    return ParsePhase(text.substr(0, slash), first, why) && ParsePhase(text.substr(slash + 1), second, why);
}

// ---------------------------------------------------------------------------
// One setter per key. `slot` is 0..11 for a slot key such as err3, or -1 for
// the bare key, which means all slots. A setter changes `config` only when
// the whole value is good.

struct Context {
    int slot;
    double now;
};

template <typename Fn>
void ForSlots(Config& config, int slot, Fn fn)
{
    for (int s = 0; s < kSlots; ++s)
        if (slot < 0 || slot == s)
            fn(config.slots[static_cast<std::size_t>(s)]);
}

struct Model {
    std::string_view name;
    double productId;
};

constexpr Model kModels[] = {
    {"M1", 63623.0}, {"M2", 62166.0}, {"M3", 62170.0}, {"M4", 24577.0}, {"M5", 62167.0},
};

bool SetProductId(Config& config, Context, std::string_view value, std::string& why)
{
    // Names are compared exactly, so M3 gives 62170 while m3 goes on to ParseWhole and is refused.
    for (const Model& model : kModels) {
        if (value == model.name) {
            config.productId = model.productId;
            return true;
        }
    }
    return ParseWhole(value, 0, 4294967295LL, config.productId, why);
}

bool SetUsbVersion(Config& config, Context, std::string_view value, std::string& why)
{
    return ParseWhole(value, 0, 999999, config.usbVersion, why);
}

bool SetConnection(Config& config, Context context, std::string_view value, std::string& why)
{
    Connection connection;
    connection.since = context.now;
    constexpr std::string_view kCycle = "cycle:";
    if (value == "plugged") {
        connection.state = 1.0;
    } else if (value == "unplugged") {
        connection.state = 0.0;
    } else if (value.starts_with(kCycle)) {
        connection.kind = Connection::Kind::Cycle;
        if (!ParseCycle(value.substr(kCycle.size()), connection.onSeconds, connection.offSeconds, why))
            return false;
    } else if (!ParseWhole(value, 0, 255, connection.state, why)) {
        why = "'" + std::string(value) + "' is not plugged, unplugged, cycle:ON/OFF or a state 0..255";
        return false;
    }
    config.connection = connection;
    return true;
}

bool SetReferenceSeconds(Config& config, Context, std::string_view value, std::string& why)
{
    return ParseReal(value, 0.0, 3600.0, config.referenceSeconds, why);
}

bool SetControl(Config& config, Context, std::string_view value, std::string& why)
{
    if (value != "on" && value != "off") {
        why = "'" + std::string(value) + "' is not on or off";
        return false;
    }
    config.control = value == "on";
    return true;
}

// CODE or CODE@CLEAR/FAULT.
bool SetError(Config& config, Context context, std::string_view value, std::string& why)
{
    ErrorPattern pattern;
    pattern.since = context.now;
    // Without an @, substr(0, npos) is the whole value. 2@10/3 means no error for 10 s, then code
    // 2 for 3 s, counted from `now`.
    const auto at = value.find('@');
    if (!ParseWhole(value.substr(0, at), 0, 255, pattern.code, why))
        return false;
    if (at != std::string_view::npos) {
        pattern.periodic = true;
        if (!ParseCycle(value.substr(at + 1), pattern.clearSeconds, pattern.faultSeconds, why))
            return false;
    }
    // One pattern, with one start time, goes to all chosen slots, so a bare err gives them the
    // same cycle.
    ForSlots(config, context.slot, [&](SlotConfig& slot) { slot.error = pattern; });
    return true;
}

// A new Motion must be added here, in MotionName and in the message of SetMotion; SetMotion
// accepts only what this list holds.
constexpr Motion kMotions[] = {Motion::Still, Motion::Sine, Motion::Ramp, Motion::Walk};

bool SetMotion(Config& config, Context context, std::string_view value, std::string& why)
{
    for (Motion motion : kMotions) {
        if (value == MotionName(motion)) {
            ForSlots(config, context.slot, [&](SlotConfig& slot) { slot.motion = motion; });
            return true;
        }
    }
    why = "'" + std::string(value) + "' is not still, sine, ramp or walk";
    return false;
}

// The bare key is also the pace of a replay by time.
bool SetSpeed(Config& config, Context context, std::string_view value, std::string& why)
{
    double speed = 0.0;
    if (!ParseReal(value, 0.0, 1000.0, speed, why))
        return false;
    ForSlots(config, context.slot, [&](SlotConfig& slot) { slot.speed = speed; });
    if (context.slot < 0)
        config.replay.speed = speed;
    return true;
}

bool SetReplay(Config& config, Context, std::string_view value, std::string& why)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.empty() || value.find('"') != std::string_view::npos) {
        why = "'" + std::string(value) + "' is not a file name";
        return false;
    }
    config.replay.file = std::string(value);
    return true;
}

bool SetLoop(Config& config, Context, std::string_view value, std::string& why)
{
    if (value != "0" && value != "1") {
        why = "'" + std::string(value) + "' is not 0 or 1";
        return false;
    }
    config.replay.loop = value == "1";
    return true;
}

bool SetStart(Config& config, Context, std::string_view value, std::string& why)
{
    return ParseReal(value, 0.0, 1e9, config.replay.start, why);
}

bool SetBy(Config& config, Context, std::string_view value, std::string& why)
{
    if (value != "call" && value != "time") {
        why = "'" + std::string(value) + "' is not call or time";
        return false;
    }
    config.replay.by = value == "call" ? ReplayConfig::By::Call : ReplayConfig::By::Time;
    return true;
}

// ---------------------------------------------------------------------------
// The table of keys. To add a key, write a setter and add a line here (and
// to docs/device-library.md).

struct Key {
    std::string_view name;
    bool perSlot;  // accepts a slot number 1..12 after the name
    bool (*set)(Config&, Context, std::string_view, std::string&);
    bool installOnly = false;  // not in a live command
};

constexpr Key kKeys[] = {
    {"pid", false, SetProductId},        {"usb", false, SetUsbVersion}, {"conn", false, SetConnection},
    {"ref", false, SetReferenceSeconds}, {"ctl", false, SetControl},    {"err", true, SetError},
    {"motion", true, SetMotion},         {"speed", true, SetSpeed},     {"replay", false, SetReplay, true},
    {"loop", false, SetLoop, true},      {"start", false, SetStart, true}, {"by", false, SetBy, true},
};

// Splits "err3" into "err" and slot index 2; "err" into "err" and -1.
bool SplitKey(std::string_view key, std::string_view& name, int& slot, std::string& why)
{
    const auto digits = key.find_first_of("0123456789");
    name = key.substr(0, digits);
    slot = -1;
    if (digits == std::string_view::npos)
        return true;
    double number = 0.0;
    // Leading zeros pass, so err03 is slot 3, while err0, err13 and err3x fail.
    if (!ParseWhole(key.substr(digits), 1, kSlots, number, why)) {
        why = "slot in '" + std::string(key) + "' must be 1 to 12";
        return false;
    }
    slot = static_cast<int>(number) - 1;
    return true;
}

const Key* FindKey(std::string_view name)
{
    for (const Key& key : kKeys)
        if (key.name == name)
            return &key;
    return nullptr;
}

// The words of `text`; a part in double quotes belongs to its word, blanks
// and all (an unclosed quote runs to the end).
std::vector<std::string_view> SplitWords(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(separators, pos)) != std::string_view::npos) {
        std::size_t end = pos;
        while (end < text.size() && separators.find(text[end]) == std::string_view::npos) {
            if (text[end] == '"') {
                end = text.find('"', end + 1);
                if (end == std::string_view::npos)
                    end = text.size() - 1;
            }
            ++end;
        }
        words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// ---------------------------------------------------------------------------
// Live control verbs: short commands that stand for one config item.

struct Verb {
    std::string_view name;
    int arguments;           // words after the verb
    bool firstIsSlot;        // first argument is a slot 1..12 or "all"
    std::string_view key;    // key of the item
    std::string_view value;  // fixed value, or empty: the last argument
};

constexpr Verb kVerbs[] = {
    {"plug", 0, false, "conn", "plugged"}, {"unplug", 0, false, "conn", "unplugged"},
    {"state", 1, false, "conn", ""},       {"pid", 1, false, "pid", ""},
    {"usb", 1, false, "usb", ""},          {"err", 2, true, "err", ""},
    {"stop", 1, true, "motion", "still"},  {"move", 2, true, "motion", ""},
    {"speed", 2, true, "speed", ""},
};

}  // namespace

Config DefaultConfig()
{
    Config config;
    // Ramps on slots 2, 4 and 7; all others are sines.
    for (int slot : {1, 3, 6})
        config.slots[static_cast<std::size_t>(slot)].motion = Motion::Ramp;
    return config;
}

std::string_view MotionName(Motion motion)
{
    switch (motion) {
    case Motion::Still:
        return "still";
    case Motion::Sine:
        return "sine";
    case Motion::Ramp:
        return "ramp";
    case Motion::Walk:
        return "walk";
    }
    return "?";
}

namespace {

bool ApplyOne(Config& config, std::string_view item, double now, std::string& why, bool live)
{
    const auto equals = item.find('=');
    if (equals == std::string_view::npos) {
        why = "'" + std::string(item) + "' is not key=value";
        return false;
    }
    std::string_view name;
    int slot = -1;
    if (!SplitKey(item.substr(0, equals), name, slot, why))
        return false;
    const Key* key = FindKey(name);
    if (key == nullptr) {
        why = "unknown key '" + std::string(name) + "'";
        return false;
    }
    if (slot >= 0 && !key->perSlot) {
        why = "key '" + std::string(name) + "' takes no slot number";
        return false;
    }
    if (live && key->installOnly) {
        why = "key '" + std::string(name) + "' is read at install only";
        return false;
    }
    Config changed = config;
    if (!key->set(changed, Context{slot, now}, item.substr(equals + 1), why)) {
        why = std::string(name) + ": " + why;
        return false;
    }
    config = changed;
    return true;
}

}  // namespace

bool ApplyItem(Config& config, std::string_view item, double now, std::string& why)
{
    return ApplyOne(config, item, now, why, false);
}

bool ApplyText(Config& config, std::string_view text, double now, std::string& why, bool live)
{
    Config changed = config;
    for (std::string_view item : SplitWords(text, " \t\r\n;"))
        if (!ApplyOne(changed, item, now, why, live))
            return false;
    config = changed;
    return true;
}

bool CommandToItems(std::string_view command, std::string& items, std::string& why)
{
    const auto words = SplitWords(command, " \t\r\n");
    if (words.empty()) {
        why = "empty command";
        return false;
    }
    if (words[0].find('=') != std::string_view::npos) {
        items = std::string(command);
        return true;
    }
    for (const Verb& verb : kVerbs) {
        if (words[0] != verb.name)
            continue;
        if (static_cast<int>(words.size()) != verb.arguments + 1) {
            why = "'" + std::string(verb.name) + "' takes " + WholeText(verb.arguments) + " argument(s)";
            return false;
        }
        std::string_view slot;
        if (verb.firstIsSlot) {
            slot = words[1] == "all" ? std::string_view{} : words[1];
            if (!slot.empty() && slot.find_first_not_of("0123456789") != std::string_view::npos) {
                why = "'" + std::string(words[1]) + "' is not a slot 1..12 or all";
                return false;
            }
        }
        items = std::string(verb.key) + std::string(slot) + "=" +
                std::string(verb.value.empty() ? words.back() : verb.value);
        return true;
    }
    why = "unknown command '" + std::string(words[0]) + "'";
    return false;
}

}  // namespace sim
