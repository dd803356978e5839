// How much earlier than the end of an interval a timer asks to be woken: a
// wake-up always comes somewhat late (the system's timer, the thread's
// wake-up, the event loop's turn), and that lateness would add to every
// period. Both front ends' timers ask early by the lead and wait out what is
// left of the interval on the clock.
#pragma once

#include <array>
#include <cstdint>

namespace clocks {

// The lead is taken from the last kSamples wake-ups (from the expiry asked
// for to the timer's handler), at most `maxNs`:
// - the least lateness, where the rest of the interval is spun on the
//   clock: a wake-up seldom comes before the end, and then only by a little;
// - the most lateness, where the rest can be slept to the microsecond by
//   other means: a wake-up seldom comes after the end.
class WakeUpLead {
public:
    enum class Of { LeastLateness, MostLateness };
    static constexpr int kSamples = 32;
    // The bound for a timerfd, whose wake-ups come some tens of microseconds late.
    static constexpr std::int64_t kMaxNs = 250'000;

    explicit WakeUpLead(std::int64_t maxNs = kMaxNs, Of of = Of::LeastLateness) : maxNs_(maxNs), of_(of) {}

    void record(std::int64_t latenessNs);
    std::int64_t ns() const { return lead_; }

private:
    std::int64_t maxNs_;
    Of of_;
    std::array<std::int64_t, kSamples> samples_{};
    int count_ = 0;
    int next_ = 0;
    std::int64_t lead_ = 0;
};

}  // namespace clocks
