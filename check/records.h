// What the child process that calls the library tells the parent, one line
// per event, written the moment it happens: if the library takes the process
// down, the parent still knows everything up to the call that did it.
//
//   load 1 PATH        the library loaded from PATH (full path)
//   load 0 WHY         it did not load
//   entry NAME 1|0     an entry point found or missing
//   begin STEP N       a call is about to be made
//   dispatched STEP N  the call dispatched a window message (Windows only)
//   done STEP N START DURATION BEFORE AFTER [VALUES]
//   late STEP N I...   in the pause after the call, the library wrote the
//                      references with indexes I (0 to 39)
//   end                every call made; the process ends normally
//
// STEP is install, sensorwert, Ref_punkt_anfahren or USBClose; N counts the
// sensorwert calls from 1, is the channel for Ref_punkt_anfahren, else 0.
// START is when the call began, DURATION how long it took, both in
// nanoseconds (START counted from the first call). BEFORE and AFTER are the
// floating-point control words around the call, the settings only. VALUES, for sensorwert only,
// are the 40 doubles it left, as bit patterns in hexadecimal, so that the
// sentinel and every NaN come across as they are.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "check/control_words_text.h"

namespace check {

// The entry points, in the order the program looks them up.
inline constexpr const char* kEntryNames[4] = {"install", "sensorwert", "USBClose", "Ref_punkt_anfahren"};

inline constexpr int kValues = 40;  // sensorwert's references

// What every reference holds before each call: a signalling NaN with a
// payload that no arithmetic produces, so a reference still holding it after
// the call was not written.
inline constexpr std::uint64_t kSentinel = 0x7FF5A5A5A5A5A5A5;

// The references by the names the library's header gives them: P1..P12,
// R1..R12, F1..F12, Verbunden, USB_Version, PID, Reserve.
std::string ValueName(int index);
inline constexpr int kFirstReading = 0, kFirstStatus = 12, kFirstCode = 24;
inline constexpr int kStateIndex = 36, kVersionIndex = 37, kPidIndex = 38, kReserveIndex = 39;

using Values = std::array<std::uint64_t, kValues>;

struct Done {
    std::string step;
    long n = 0;
    std::int64_t startNs = 0;
    std::int64_t durationNs = 0;
    ControlWords before, after;
    Values values{};  // sensorwert only
};

std::string DoneRecord(const Done& done);
// The record without its leading "done ", or nullopt when it is malformed.
std::optional<Done> ParseDone(const std::string& rest);

double ValueOf(std::uint64_t bits);

// A call as the report names it: "sensorwert call 3", "install".
std::string CallName(const std::string& step, long n);

}  // namespace check
