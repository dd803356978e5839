/*
 * Turns a finished call into the one-line record the child sends and back into a Done for the
 * parent. DoneRecord and ParseDone must keep the same field order, and both treat the values as
 * present for sensorwert alone.
 */
#include "check/records.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace check {

std::string ValueName(int index)
{
    static const char* const kLast[] = {"Verbunden", "USB_Version", "PID", "Reserve"};
    if (index >= 36)
        return kLast[index - 36];
    // Twelve to a letter: index 14 gives 14 / 12 = 1, "R", and 14 % 12 + 1 = 3, so R3.
    return std::string(1, "PRF"[index / 12]) + std::to_string(index % 12 + 1);
}

double ValueOf(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string CallName(const std::string& step, long n)
{
    return step == "sensorwert" ? step + " call " + std::to_string(n) : step;
}

std::string DoneRecord(const Done& done)
{
    std::string record = "done " + done.step + " " + std::to_string(done.n) + " " + std::to_string(done.startNs) + " " +
                         std::to_string(done.durationNs) + " " + ControlWordsRecordText(done.before) + " " +
                         ControlWordsRecordText(done.after);
    if (done.step == "sensorwert") {
        for (std::uint64_t bits : done.values) {
            char hex[20];
            std::snprintf(hex, sizeof hex, " %" PRIX64, bits);
            record += hex;
        }
    }
    return record;
}

std::optional<Done> ParseDone(const std::string& rest)
{
    std::istringstream in(rest);
    Done done;
    std::string before, after;
    // The record's counts and times are decimal, so they are read before std::hex below, which
    // stays set on the stream.
    if (!(in >> done.step >> done.n >> done.startNs >> done.durationNs >> before >> after) ||
        !ParseControlWordsRecordText(before, done.before) || !ParseControlWordsRecordText(after, done.after))
        return std::nullopt;
    if (done.step == "sensorwert") {
        for (std::uint64_t& bits : done.values) {
            // Fewer than 40 values, or one that is not hexadecimal, rejects the whole record.
            if (!(in >> std::hex >> bits))
                return std::nullopt;
        }
    }
    return done;
}

}  // namespace check
