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

// Windows 11 throttles a program whose window is minimised or covered: it
// runs it on its efficiency cores at a lower clock (EcoQoS) and ignores its
// request for a fine clock, so that a minimised readout would keep 15.6 ms
// instead of its 10. The readout opts out of both for its whole run. Returns
// whether Windows took the request; Windows before 8 lacks the call, and
// Windows before 10, version 1709, its power throttling (the program goes on
// either way).
bool KeepFullSpeedWhenThrottled();

}  // namespace app
