// A session file played back in place of the simulator's model: each read
// of the device returns a recorded read, bit for bit (session/session.h,
// written by the recorder or velmorix-read --record).
//
// By call, each read returns the next recorded read; by time, the one due
// at the time since install, times the speed, from `start` seconds into the
// recording. At the end of the recording the last reading is held with
// state 0 (unplugged), unless the replay loops; then it starts again at
// `start`. A damaged block is skipped by the reader and said once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim/config.h"

namespace session {
class Reader;
struct Call;
}  // namespace session

namespace sim {

// The 40 values of one read as their bits, P1 first, Reserve last.
using RecordedValues = std::array<std::uint64_t, 40>;

class Replay {
public:
    Replay();
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Opens the recording; false with the reason. `now`: the simulator's
    // clock at install, from which a replay by time counts.
    bool Open(const ReplayConfig& config, double now, std::string& why);
    void Close();

    // The values of the read at `now`. `speed`: the pace of a replay by
    // time (the configuration's, which a live command may change).
    // Appends to `log` what the call log is to say: the end of the
    // recording, a damaged block, a note the recording holds.
    RecordedValues Read(double now, double speed, std::vector<std::string>& log);

    // Where the replay stands, for the log of a Ref_punkt_anfahren or
    // USBClose: the time in the recording, the recorded reads passed, and
    // the last other call recorded up to there.
    std::string Position() const;

private:
    bool Rewind(std::string& why);
    // The next recorded read into next_; false at the end of the file.
    bool Fetch(std::vector<std::string>& log);
    void Take(std::vector<std::string>& log);
    RecordedValues Ended(double now, double speed, std::vector<std::string>& log);

    ReplayConfig config_;
    std::unique_ptr<session::Reader> reader_;
    std::unique_ptr<session::Call> next_;  // the next recorded read, when there is one
    bool haveNext_ = false;
    bool haveCurrent_ = false;
    bool started_ = false;
    RecordedValues current_{};  // the last read given
    std::int64_t currentNs_ = 0;
    std::int64_t tickNs_ = 10'000'000;
    bool ended_ = false;
    double position_ = 0.0;  // seconds into the recording (by time)
    double lastNow_ = 0.0;
    std::uint64_t readsPassed_ = 0;
    std::string lastOther_;  // the last install, Ref_punkt_anfahren or USBClose passed
    std::set<std::uint64_t> damagedSaid_;
    std::set<std::string> notesSaid_;
};

}  // namespace sim
