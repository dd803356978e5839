// Configuration of the device simulator: what it pretends to be and how its
// axes, connection and error codes behave.
//
// The same small language serves the environment variable QUELLVANZ_SIM (read
// at install) and the live control file (one command per line). A text is a
// list of items separated by blanks or ';'. Each item is key=value; a key
// ending in a slot number 1..12 (err3, motion5, speed2) sets that slot only,
// the bare key (err, motion, speed) sets all twelve. Items apply from left to
// right, so "motion=still motion1=sine" leaves only slot 1 moving.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

inline constexpr int kSlots = 12;

// Connection pattern. The reported state is `state` for Constant; Cycle
// reports 1 for `onSeconds`, then 0 for `offSeconds`, over and over, counted
// from `since`.
struct Connection {
    enum class Kind { Constant, Cycle };
    Kind kind = Kind::Constant;
    double state = 1.0;  // 1 plugged, 0 unplugged, any other number as given
    double onSeconds = 0.0;
    double offSeconds = 0.0;
    double since = 0.0;  // simulator clock, seconds
};

// Error code of one slot: `code` all the time, or, when periodic, no error for
// `clearSeconds` and then `code` for `faultSeconds`, over and over from `since`.
struct ErrorPattern {
    double code = 0.0;
    bool periodic = false;
    double clearSeconds = 0.0;
    double faultSeconds = 0.0;
    double since = 0.0;
};

enum class Motion { Still, Sine, Ramp, Walk };

struct SlotConfig {
    Motion motion = Motion::Sine;
    double speed = 1.0;  // multiplies the slot's own pace; 0 holds it
    ErrorPattern error;
};

// Replaying a session file (session/session.h) in place of the model: each
// read returns a recorded one. By call, each read the next recorded read;
// by time, the one due at the time since install, times `speed`, counted
// from `start` seconds into the recording.
struct ReplayConfig {
    enum class By { Call, Time };
    std::string file;  // empty: no replay, the model runs
    double speed = 1.0;
    bool loop = false;
    double start = 0.0;
    By by = By::Call;
};

struct Config {
    double productId = 62170.0;  // Velmorix M3
    double usbVersion = 209.0;   // 2.09
    Connection connection;
    double referenceSeconds = 1.0;  // how long a reference search runs
    bool control = true;            // live control file on or off
    std::array<SlotConfig, kSlots> slots{};
    ReplayConfig replay;
};

// The configuration with no QUELLVANZ_SIM set: all slots move, some as sines,
// some as ramps, each at its own pace.
Config DefaultConfig();

// Applies one item "key=value" to `config`; `now` is the simulator clock,
// the start of any cycle the item sets. On failure returns false, leaves
// `config` unchanged and says why in `why`.
bool ApplyItem(Config& config, std::string_view item, double now, std::string& why);

// Applies every item of `text` in turn. All or nothing: on the first bad item
// returns false with `config` unchanged and the reason in `why`. A value in
// double quotes may hold blanks and ';' (replay="C:\My Sessions\a.qvs").
// `live`: a command of the control file, which cannot start, stop or move
// a replay (those keys are read at install only).
bool ApplyText(Config& config, std::string_view text, double now, std::string& why, bool live = false);

// Turns a live control command into config items: the short verbs
// ("unplug", "err 3 2", "move 5 sine", ...) into their items, and a line of
// items unchanged. Returns false with a reason for an unknown verb or a
// wrong number of words.
bool CommandToItems(std::string_view command, std::string& items, std::string& why);

// Name of a motion as written in the configuration ("still", "sine", ...).
std::string_view MotionName(Motion motion);

}  // namespace sim
