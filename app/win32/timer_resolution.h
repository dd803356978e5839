// Windows' clock ticks every 15.6 ms unless a program asks for finer, and a
// plain waitable timer fires on the clock's tick after it is due: about 64
// ticks a second instead of 100. Where Timer1 has to make do with a plain
// one (Windows before 10, version 1803), the readout asks for a 1 ms clock
// while it runs; a high-resolution waitable timer keeps its time without.
#pragma once

namespace app {

class FineTimerResolution {
public:
    FineTimerResolution();
    ~FineTimerResolution();
    FineTimerResolution(const FineTimerResolution&) = delete;
    FineTimerResolution& operator=(const FineTimerResolution&) = delete;

private:
    bool raised_;
};

}  // namespace app
