#include "session/cli/summary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace session_cli {

namespace {

constexpr std::size_t kConnection = 36;  // the connection state among the 40 values
constexpr std::size_t kFirstCode = 24;   // the error codes of slots 1..12

// The value at p of the sorted durations (nearest rank).
std::int64_t Rank(std::vector<std::int32_t>& durations, double p)
{
    if (durations.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(durations.size() - 1) + 0.5);
    std::nth_element(durations.begin(), durations.begin() + static_cast<std::ptrdiff_t>(rank), durations.end());
    return durations[rank];
}

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

std::int64_t Between(std::int64_t from, std::int64_t to)
{
    std::int64_t d = 0;
    if (__builtin_sub_overflow(to, from, &d))
        return to > from ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return d;
}

// The program's rule (measure::IsConnected), for a file's values: a state
// that is no number compares unequal here, where the program's compare
// refuses it; either way it shows no connection.
bool IsConnected(double state) { return state == 1.0 || state == 4.0; }

std::int64_t Summary::AllCalls() const
{
    std::int64_t n = 0;
    for (const std::int64_t c : calls)
        n += c;
    return n;
}

Summary Summarise(session::Reader& reader)
{
    Summary s;
    s.header = reader.header();
    // The durations of the reads, saturated at 2.1 s: exact medians and
    // 99th percentiles at 4 bytes a read (a day at 10 ms: 35 MB).
    std::vector<std::int32_t> durations;
    bool anyCall = false, anyRead = false;
    std::int64_t lastRead = 0;
    bool wasConnected = false;
    std::array<double, 12> code{};            // the code each channel's open span has
    std::array<std::ptrdiff_t, 12> openSpan;  // its index in errorSpans, -1 for none
    openSpan.fill(-1);
    for (session::Reader::Item item; reader.Next(item);) {
        if (item.is_note) {
            s.notes.push_back({anyCall ? s.lastNs : 0, item.note});
            continue;
        }
        const session::Call& c = item.call;
        const auto entry = static_cast<std::size_t>(c.entry);
        ++s.calls[entry <= 4 ? entry : 0];
        if (!anyCall)
            s.firstNs = c.began_ns;
        s.lastNs = std::max(anyCall ? s.lastNs : c.began_ns, c.began_ns);
        anyCall = true;
        if (c.entry != session::Entry::sensorwert)
            continue;
        ++s.ticks;
        durations.push_back(static_cast<std::int32_t>(
            std::clamp<std::int64_t>(c.took_ns, 0, std::numeric_limits<std::int32_t>::max())));
        s.readDurations.max = std::max(s.readDurations.max, c.took_ns);
        if (anyRead)
            s.largestReadGapNs = std::max(s.largestReadGapNs, Between(lastRead, c.began_ns));
        const double state = c.values[kConnection];
        const bool connected = IsConnected(state);
        if (!anyRead || connected != wasConnected)
            s.connectionChanges.push_back({c.began_ns, state, connected});
        wasConnected = connected;
        anyRead = true;
        lastRead = c.began_ns;
        for (std::size_t ch = 0; ch < 12; ++ch) {
            const double now = c.values[kFirstCode + ch];
            if (openSpan[ch] >= 0 && SameBits(now, code[ch])) {
                ErrorSpan& span = s.errorSpans[static_cast<std::size_t>(openSpan[ch])];
                span.toNs = c.began_ns;
                ++span.reads;
                continue;
            }
            openSpan[ch] = -1;
            if (now != 0.0) {
                openSpan[ch] = static_cast<std::ptrdiff_t>(s.errorSpans.size());
                code[ch] = now;
                s.errorSpans.push_back({static_cast<int>(ch + 1), now, c.began_ns, c.began_ns, 1});
            }
        }
    }
    s.readDurations.median = Rank(durations, 0.5);
    s.readDurations.p99 = Rank(durations, 0.99);
    s.blocks = reader.blocks();
    s.damaged = reader.damaged();
    return s;
}

}  // namespace session_cli
