#include "sim/replay.h"

#include <cstring>

#include "session/session.h"
#include "sim/number_text.h"

namespace sim {

namespace {

constexpr std::size_t kVerbunden = 36;

std::string Seconds(std::int64_t ns) { return FixedText(static_cast<double>(ns) / 1e9, 3); }

// Bit for bit: never through a floating-point register, which could quiet a
// signalling NaN (the x87 of a 32-bit build does).
RecordedValues BitsOf(const session::Call& call)
{
    RecordedValues bits;
    std::memcpy(bits.data(), call.values.data(), sizeof bits);
    return bits;
}

}  // namespace

Replay::Replay() : next_(std::make_unique<session::Call>()) {}

Replay::~Replay() = default;

bool Replay::Open(const ReplayConfig& config, double now, std::string& why)
{
    Close();
    config_ = config;
    damagedSaid_.clear();
    notesSaid_.clear();
    lastNow_ = now;
    if (!Rewind(why))
        return false;
    tickNs_ = reader_->header().tick_interval_ns > 0 ? reader_->header().tick_interval_ns : 10'000'000;
    return true;
}

void Replay::Close()
{
    reader_.reset();
    haveNext_ = haveCurrent_ = ended_ = false;
}

// Back to the beginning of the recording, `start` seconds in.
bool Replay::Rewind(std::string& why)
{
    reader_ = session::Reader::Open(config_.file, why);
    if (!reader_)
        return false;
    haveNext_ = false;
    haveCurrent_ = false;
    started_ = false;
    ended_ = false;
    readsPassed_ = 0;
    lastOther_.clear();
    position_ = config_.start;
    return true;
}

bool Replay::Fetch(std::vector<std::string>& log)
{
    haveNext_ = false;
    session::Reader::Item item;
    while (reader_ && reader_->Next(item)) {
        for (const session::Damaged& damaged : reader_->damaged())
            if (damagedSaid_.insert(damaged.offset).second)
                log.push_back("replay: damaged block at byte " + WholeText(damaged.offset) +
                              " skipped: " + damaged.why);
        if (item.is_note) {
            if (notesSaid_.insert(item.note).second)
                log.push_back("replay: the recording notes: " + item.note);
            continue;
        }
        if (item.call.entry != session::Entry::sensorwert) {
            lastOther_ = session::EntryName(item.call.entry) +
                         (item.call.entry == session::Entry::Ref_punkt_anfahren ? " " + NumberText(item.call.args[0])
                                                                                : std::string()) +
                         " at " + Seconds(item.call.began_ns) + " s";
            continue;
        }
        *next_ = item.call;
        haveNext_ = true;
        return true;
    }
    // A file cut short is named by the reader only at its end.
    if (reader_)
        for (const session::Damaged& damaged : reader_->damaged())
            if (damagedSaid_.insert(damaged.offset).second)
                log.push_back("replay: damaged block at byte " + WholeText(damaged.offset) +
                              " skipped: " + damaged.why);
    return false;
}

void Replay::Take(std::vector<std::string>& log)
{
    current_ = BitsOf(*next_);
    currentNs_ = next_->began_ns;
    haveCurrent_ = true;
    ++readsPassed_;
    Fetch(log);
}

// At the end: again from `start` when the replay loops (and the recording
// has reads at all), or the last reading held with state 0.
RecordedValues Replay::Ended(double now, double speed, std::vector<std::string>& log)
{
    if (config_.loop && readsPassed_ > 0 && !ended_) {
        log.push_back("replay: end of the recording after " + WholeText(readsPassed_) + " reads; again from " +
                      NumberText(config_.start) + " s");
        std::string why;
        if (Rewind(why))
            return Read(now, speed, log);
        log.push_back("replay: " + config_.file + ": " + why);
    }
    if (!ended_) {
        ended_ = true;
        log.push_back("replay: end of the recording after " + WholeText(readsPassed_) +
                      " reads; the last reading held, unplugged");
    }
    RecordedValues held = haveCurrent_ ? current_ : RecordedValues{};
    const double unplugged = 0.0;
    std::memcpy(&held[kVerbunden], &unplugged, sizeof unplugged);
    return held;
}

RecordedValues Replay::Read(double now, double speed, std::vector<std::string>& log)
{
    const double elapsed = now - lastNow_;
    lastNow_ = now;
    if (!reader_)
        return RecordedValues{};  // the recording did not open: install said why
    if (ended_)
        return Ended(now, speed, log);
    const bool byCall = config_.by == ReplayConfig::By::Call;
    if (!started_) {
        started_ = true;
        const auto startNs = static_cast<std::int64_t>(config_.start * 1e9);
        while (Fetch(log) && byCall && next_->began_ns < startNs) {
        }
    } else if (!byCall) {
        position_ += elapsed * speed;
    }
    if (byCall) {
        if (!haveNext_)
            return Ended(now, speed, log);
        Take(log);
        return current_;
    }
    // By time: the last read due at the position; before the first one, the
    // first one.
    const double positionNs = position_ * 1e9;
    while (haveNext_ && (!haveCurrent_ || static_cast<double>(next_->began_ns) <= positionNs))
        Take(log);
    if (!haveCurrent_ || (!haveNext_ && positionNs > static_cast<double>(currentNs_ + tickNs_)))
        return Ended(now, speed, log);
    return current_;
}

std::string Replay::Position() const
{
    if (!reader_)
        return "replay: no recording open";
    const std::int64_t at =
        config_.by == ReplayConfig::By::Time ? static_cast<std::int64_t>(position_ * 1e9) : currentNs_;
    return "replay: at " + Seconds(at) + " s of the recording, read " + WholeText(readsPassed_) +
           (ended_ ? " (ended)" : "") + "; recorded up to there: " + (lastOther_.empty() ? "none" : lastOther_);
}

}  // namespace sim
