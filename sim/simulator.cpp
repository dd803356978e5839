#include "sim/simulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "sim/number_text.h"
#include "sim/platform.h"

namespace sim {

namespace {

// How each slot's axis moves: around `centre` by up to `amplitude` signal
// periods, one sweep taking `period` seconds at speed 1, starting at `phase`.
// Slot 1 counts in the thousands so that its default period length of
// 0.001 mm gives a few millimetres; the others count tens of periods.
struct Profile {
    double centre;
    double amplitude;
    double period;
    double phase;
};

constexpr std::array<Profile, kSlots> kProfiles{{
    {3000.0, 2000.0, 20.0, 0.0},
    {40.0, 30.0, 12.0, 0.5},
    {25.0, 20.0, 9.0, 1.0},
    {60.0, 25.0, 30.0, 1.5},
    {-15.0, 10.0, 7.0, 2.0},
    {50.0, 45.0, 40.0, 2.5},
    {10.0, 8.0, 5.0, 3.0},
    {80.0, 15.0, 16.0, 3.5},
    {5.0, 4.0, 11.0, 0.3},
    {-5.0, 4.0, 13.0, 0.9},
    {12.0, 6.0, 17.0, 1.7},
    {0.0, 3.0, 19.0, 2.9},
}};

// Reads are logged as a running count: the first, then every this many.
constexpr std::uint64_t kLogEveryReads = 100;

// A read that comes after a long pause moves an axis by at most this much
// time, so a random walk cannot leap.
constexpr double kMaxStepSeconds = 1.0;

double SinePosition(const Profile& p, double travelled)
{
    return p.centre + p.amplitude * std::sin(2.0 * std::numbers::pi * travelled / p.period + p.phase);
}

// Up and down between centre - amplitude and centre + amplitude at constant
// speed: a triangle wave.
double RampPosition(const Profile& p, double travelled)
{
    const double cycles = travelled / p.period + p.phase / (2.0 * std::numbers::pi);
    const double f = cycles - std::floor(cycles);
    const double triangle = f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
    return p.centre + p.amplitude * triangle;
}

// One step of a random walk that is drawn back towards the centre and kept
// within two amplitudes of it.
double WalkPosition(const Profile& p, double position, double step, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    const double pull = (p.centre - position) * step / p.period;
    const double jitter = 0.5 * p.amplitude * std::sqrt(step / p.period) * noise(random);
    return std::clamp(position + pull + jitter, p.centre - 2.0 * p.amplitude, p.centre + 2.0 * p.amplitude);
}

bool IsConnected(double state) { return state == 1.0 || state == 4.0; }

}  // namespace

// ---------------------------------------------------------------------------
// Entry points

void Simulator::Install(double now)
{
    logChecked_ = false;
    OpenLogOnce();
    LoadConfig(now);
    installed_ = true;
    wasConnected_ = false;
    lastAdvance_ = now;
    reads_ = 0;
    for (std::size_t s = 0; s < kSlots; ++s) {
        axes_[s].travelled = 0.0;
        axes_[s].position = SinePosition(kProfiles[s], 0.0);
        axes_[s].random.seed(static_cast<std::mt19937::result_type>(s + 1));
    }
    references_ = {};
    OpenControl();
    Log(now, "install config=\"" + platform::Environment("QUELLVANZ_SIM") +
                 "\" control=" + (control_.IsOpen() ? control_.Path() : std::string("off")));
    OpenReplay(now);
}

// The recording named by replay=, played in place of the model. One that
// does not open is said once and leaves every read at state 0: the model's
// motion in its place would be taken for the recording.
void Simulator::OpenReplay(double now)
{
    replay_.Close();
    replaying_ = !config_.replay.file.empty();
    if (!replaying_)
        return;
    std::string why;
    if (replay_.Open(config_.replay, now, why)) {
        Log(now, "replay " + config_.replay.file + " by " +
                     (config_.replay.by == ReplayConfig::By::Call ? "call" : "time") + " from " +
                     NumberText(config_.replay.start) + " s");
    } else {
        Warn("replay " + config_.replay.file + ": " + why + "; every read is state 0");
        Log(now, "replay " + config_.replay.file + ": " + why + "; every read is state 0");
    }
}

Readout Simulator::Read(double now)
{
    OpenLogOnce();
    ++reads_;
    Readout out;
    if (installed_ && replaying_) {
        ApplyControlCommands(now);
        std::vector<std::string> lines;
        out.recorded = true;
        out.bits = replay_.Read(now, config_.replay.speed, lines);
        for (const std::string& line : lines)
            Log(now, line);
        double state = 0.0;
        std::memcpy(&state, &out.bits[36], sizeof state);
        if (reads_ == 1 || reads_ % kLogEveryReads == 0)
            Log(now, "sensorwert " + WholeText(reads_) + " state=" + NumberText(state));
        return out;
    }
    if (installed_) {
        ApplyControlCommands(now);
        AdvanceAxes(now);
        out.state = ConnectionState(now);
    }
    if (reads_ == 1 || reads_ % kLogEveryReads == 0)
        Log(now, "sensorwert " + WholeText(reads_) + " state=" + NumberText(out.state));

    if (!TrackConnection(out.state))
        return out;  // nothing but the state: all else reads 0

    for (std::size_t s = 0; s < kSlots; ++s) {
        out.reading[s] = axes_[s].position;
        out.reference[s] = ReferenceStatus(s, now);
        out.error[s] = ErrorCode(config_.slots[s].error, now);
    }
    out.usbVersion = config_.usbVersion;
    out.productId = config_.productId;
    return out;
}

void Simulator::Close(double now)
{
    OpenLogOnce();
    Log(now, "USBClose sensorwert=" + WholeText(reads_) + (replaying_ ? " " + replay_.Position() : std::string()));
    installed_ = false;
    replaying_ = false;
    replay_.Close();
    control_.Close();
}

void Simulator::StartReference(double now, double channel)
{
    OpenLogOnce();
    if (installed_ && replaying_) {
        // The recording decides what the reads show; the log says where it stood.
        Log(now, "Ref_punkt_anfahren " + NumberText(channel) + " " + replay_.Position());
        return;
    }
    const bool valid = installed_ && TrackConnection(ConnectionState(now)) && channel >= 1.0 && channel <= kSlots &&
                       channel == std::floor(channel);
    Log(now, "Ref_punkt_anfahren " + NumberText(channel) + (valid ? "" : " ignored"));
    if (!valid)
        return;
    Reference& reference = references_[static_cast<std::size_t>(channel) - 1];
    reference = Reference{Reference::Phase::Searching, now, false};
}

// ---------------------------------------------------------------------------
// What the entry points are made of: the log, the configuration, the control
// file, the connection, the axes, the reference marks and the error codes

// The log is named by the environment; read it at the first call of any
// entry point, and again at each install.
void Simulator::OpenLogOnce()
{
    if (logChecked_)
        return;
    logChecked_ = true;
    log_.Open(platform::Environment("QUELLVANZ_SIM_LOG"));
}

void Simulator::Log(double now, const std::string& text) { log_.Line(now, text); }

// QUELLVANZ_SIM, or the defaults. A bad text is refused as a whole: running
// with half of what was asked for would mislead more than the defaults.
void Simulator::LoadConfig(double now)
{
    config_ = DefaultConfig();
    const std::string text = platform::Environment("QUELLVANZ_SIM");
    if (text.empty())
        return;
    Config wanted = DefaultConfig();
    std::string why;
    if (ApplyText(wanted, text, now, why))
        config_ = wanted;
    else
        Warn("QUELLVANZ_SIM: " + why + "; using the default configuration");
}

void Simulator::OpenControl()
{
    control_.Close();
    if (!config_.control)
        return;
    std::string why;
    if (!control_.Open(why))
        Warn("live control off: " + why);
}

// Each line is a verb command or a list of config items. A bad line is
// reported and changes nothing.
void Simulator::ApplyControlCommands(double now)
{
    for (const std::string& line : control_.Poll(now)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string items;
        std::string why;
        if (CommandToItems(line, items, why) && ApplyText(config_, items, now, why, true))
            Log(now, "control " + line);
        else
            Warn("control: '" + line + "' ignored: " + why);
    }
}

// Whether `state` counts as connected. A device that comes (back) on line
// has forgotten its reference marks.
bool Simulator::TrackConnection(double state)
{
    const bool connected = IsConnected(state);
    if (connected && !wasConnected_)
        references_ = {};
    wasConnected_ = connected;
    return connected;
}

double Simulator::ConnectionState(double now) const
{
    const Connection& c = config_.connection;
    if (c.kind == Connection::Kind::Constant)
        return c.state;
    const double t = std::fmod(now - c.since, c.onSeconds + c.offSeconds);
    return t < c.onSeconds ? 1.0 : 0.0;
}

void Simulator::AdvanceAxes(double now)
{
    const double elapsed = std::clamp(now - lastAdvance_, 0.0, kMaxStepSeconds);
    lastAdvance_ = now;
    for (std::size_t s = 0; s < kSlots; ++s) {
        const SlotConfig& slot = config_.slots[s];
        const Profile& profile = kProfiles[s];
        Axis& axis = axes_[s];
        const double step = elapsed * slot.speed;
        switch (slot.motion) {
        case Motion::Still:
            break;
        case Motion::Sine:
            axis.travelled += step;
            axis.position = SinePosition(profile, axis.travelled);
            break;
        case Motion::Ramp:
            axis.travelled += step;
            axis.position = RampPosition(profile, axis.travelled);
            break;
        case Motion::Walk:
            axis.travelled += step;
            axis.position = WalkPosition(profile, axis.position, step, axis.random);
            break;
        }
    }
}

// 0 until a search starts; then 2, at least once, until the search time is
// over; then 16.
double Simulator::ReferenceStatus(std::size_t slot, double now)
{
    Reference& reference = references_[slot];
    switch (reference.phase) {
    case Reference::Phase::NotFound:
        return 0.0;
    case Reference::Phase::Searching:
        if (reference.searchReported && now - reference.start >= config_.referenceSeconds) {
            reference.phase = Reference::Phase::Passed;
            return 16.0;
        }
        reference.searchReported = true;
        return 2.0;
    case Reference::Phase::Passed:
        return 16.0;
    }
    return 0.0;
}

double Simulator::ErrorCode(const ErrorPattern& pattern, double now) const
{
    if (!pattern.periodic)
        return pattern.code;
    const double t = std::fmod(now - pattern.since, pattern.clearSeconds + pattern.faultSeconds);
    return t < pattern.clearSeconds ? 0.0 : pattern.code;
}

}  // namespace sim
