// What the reader needs of the system beyond the clock (clock/clock.h): the
// wall clock, the requests to stop (Ctrl+C, SIGTERM; on Windows also
// Ctrl+Break, closing the console, logging off and shutting down), the
// console's settings for the run, opening a file by its UTF-8 name, and
// whether standard output is a terminal. One implementation per platform:
// platform_posix.cpp, platform_win32.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "clock/clock.h"

namespace reader {

// Milliseconds since 1970-01-01 UTC.
std::int64_t UnixMilliseconds();

// From now on a stop request wakes `sleeper` (and so ends the wait for the
// next deadline at once) instead of ending the process; StopRequested() says
// whether one has come. Also makes standard output take UTF-8 on a console.
void CatchStopRequests(clocks::Sleeper& sleeper);
bool StopRequested();
// Whether the terminal takes the cursor movements of the standing table
// (virtual terminal sequences): a console of Windows before 10 does not.
bool TerminalTakesEscapes();
// Says that the reader has closed the device and flushed its records: puts
// the console's code page and mode back as they were, and a console that is
// being closed may end the process now.
void StoppedCleanly();

bool IsTerminal(std::FILE* stream);

// std::fopen for a file name in UTF-8 (on Windows through the file's UTF-16
// name, which the ANSI code page may not be able to spell).
std::FILE* OpenFile(const std::string& path, const char* mode);

// The folder for a program's lasting state (UTF-8): $XDG_STATE_HOME, else
// ~/.local/state; on Windows %LOCALAPPDATA%. Empty when none is known.
std::string StateFolder();

// Whether the write that just failed with `error` (errno) wrote to a pipe
// whose reading end has been closed.
bool PipeReaderGone(int error);

}  // namespace reader
