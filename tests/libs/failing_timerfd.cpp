// Preloaded into a test (LD_PRELOAD): timerfd_settime fails, as the kernel's
// does when it runs out of memory, so that the program's timer has to do
// without its timerfd. VELMORIX_TEST_TIMERFD_OK_CALLS=N lets the process's
// first N calls through to the real one, so that the failure comes in the
// middle of a run, inside a tick.
#include <dlfcn.h>
#include <sys/timerfd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int timerfd_settime(int fd, int flags, const itimerspec* value, itimerspec* old)
{
    using Settime = int (*)(int, int, const itimerspec*, itimerspec*);
    static const char* const okCalls = std::getenv("VELMORIX_TEST_TIMERFD_OK_CALLS");
    static long left = okCalls ? std::atol(okCalls) : 0;
    if (left > 0) {
        --left;
        static const auto real = reinterpret_cast<Settime>(dlsym(RTLD_NEXT, "timerfd_settime"));
        return real(fd, flags, value, old);
    }
    errno = ENOMEM;
    return -1;
}
