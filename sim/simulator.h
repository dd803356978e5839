// The simulated evaluation electronics: everything the four entry points
// need, in one object. The entry points (quellvanz_sim.cpp) hold the only
// instance and call it under a lock with the time of the call.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "sim/config.h"
#include "sim/io.h"
#include "sim/replay.h"

namespace sim {

// The 40 values that one read of the device delivers, in their meaning.
struct Readout {
    std::array<double, kSlots> reading{};    // position in signal periods
    std::array<double, kSlots> reference{};  // 0 not found, 2 searching, 16 passed
    std::array<double, kSlots> error{};      // 0 no error, else the error code
    double state = 0.0;                      // connection state
    double usbVersion = 0.0;
    double productId = 0.0;
    double reserve = 0.0;
    // A replay's read: the recorded 40 values as they were, in place of the
    // fields above.
    bool recorded = false;
    RecordedValues bits{};
};

class Simulator {
public:
    // Each entry point: `now` is the monotonic clock in seconds.
    void Install(double now);
    Readout Read(double now);
    void Close(double now);
    void StartReference(double now, double channel);

private:
    struct Axis {
        double position = 0.0;
        double travelled = 0.0;  // seconds of motion at speed 1 so far
        std::mt19937 random;
    };
    struct Reference {
        enum class Phase { NotFound, Searching, Passed };
        Phase phase = Phase::NotFound;
        double start = 0.0;
        bool searchReported = false;  // a read has shown status 2 yet
    };

    void OpenLogOnce();
    void Log(double now, const std::string& text);
    void LoadConfig(double now);
    void OpenControl();
    void OpenReplay(double now);
    void ApplyControlCommands(double now);
    double ConnectionState(double now) const;
    bool TrackConnection(double state);
    void AdvanceAxes(double now);
    double ReferenceStatus(std::size_t slot, double now);
    double ErrorCode(const ErrorPattern& pattern, double now) const;

    Config config_ = DefaultConfig();
    bool installed_ = false;
    bool wasConnected_ = false;
    double lastAdvance_ = 0.0;
    std::uint64_t reads_ = 0;
    std::array<Axis, kSlots> axes_{};
    std::array<Reference, kSlots> references_{};
    bool logChecked_ = false;
    LogFile log_;
    ControlFile control_;
    bool replaying_ = false;  // a replay was asked for at install (open or not)
    Replay replay_;
};

}  // namespace sim
