// Windows' clock ticks every 15.6 ms unless a program asks for finer: a
// 10 ms SetTimer then fires only about 64 times a second. The readout asks
// for 1 ms while it runs, so its timer keeps the 10 ms it is set to.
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
