// The alarm beneath Timer1 on Linux: one timerfd on the monotonic clock
// (clock/clock.h), armed for a single expiry at a time given on that clock.
// The event loop watches fd() and wakes when the expiry has come.
//
// Elsewhere there is no timerfd: fd() is -1 and arming fails, so that the
// timer goes on with Qt's own.
#pragma once

#include <cstdint>

namespace ui {

class Timerfd {
public:
    Timerfd();   // creates the timerfd; fd() is -1 where that fails
    ~Timerfd();  // closes it
    Timerfd(const Timerfd&) = delete;
    Timerfd& operator=(const Timerfd&) = delete;

    int fd() const { return fd_; }
    // One expiry at `atNs` on the monotonic clock, replacing one that is
    // due or pending; false (with errno) when the system refuses.
    bool expireAt(std::int64_t atNs);
    // No expiry any more, not even one that is due but not yet taken.
    bool disarm();
    // Reads away the expiry the timerfd holds, if any, so that the event
    // loop does not wake for it again.
    void takeExpiry();
    // Closes the timerfd for good; fd() is -1 from here on.
    void close();

private:
    bool set(std::int64_t atNs);
    int fd_ = -1;
};

}  // namespace ui
