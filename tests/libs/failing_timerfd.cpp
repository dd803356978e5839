// Preloaded into a test (LD_PRELOAD): every timerfd_settime fails, as the
// kernel's does when it runs out of memory, so that the program's timer has
// to do without its timerfd.
#include <sys/timerfd.h>

#include <cerrno>

extern "C" int timerfd_settime(int, int, const itimerspec*, itimerspec*)
{
    errno = ENOMEM;
    return -1;
}
