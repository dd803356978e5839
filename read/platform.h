// What the reader needs of the system beyond the clock (clock/clock.h): the
// wall clock, the requests to stop (Ctrl+C, SIGTERM; on Windows also
// Ctrl+Break and closing the console), and whether standard output is a
// terminal. One implementation per platform:
// platform_posix.cpp, platform_win32.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

#include "clock/clock.h"

namespace reader {

// Milliseconds since 1970-01-01 UTC.
std::int64_t UnixMilliseconds();

// From now on a stop request wakes `sleeper` (and so ends the wait for the
// next deadline at once) instead of ending the process; StopRequested() says
// whether one has come. Also makes standard output take UTF-8 on a console.
void CatchStopRequests(clocks::Sleeper& sleeper);
bool StopRequested();
// Says that the reader has closed the device and flushed its records: a
// console that is being closed may end the process now.
void StoppedCleanly();

bool IsTerminal(std::FILE* stream);

// Whether the write that just failed with `error` (errno) wrote to a pipe
// whose reading end has been closed.
bool PipeReaderGone(int error);

}  // namespace reader
