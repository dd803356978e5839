// A device library that plays a fixed script, the same in every run: the
// recorder's round trip compares a replay with it. Read n after install
// (from 0) gives, on a Velmorix M2 (product id 62166, USB 2.10):
//   - readings that differ from read to read, with -0 on P2 every fifth
//     read, subnormals on P3 every third, NaN payloads on the hidden slots
//     P9-P12 and a signalling NaN in Reserve: what a copy through a
//     floating-point register or a text would lose;
//   - error codes 5, 2, 3, 7 and 1 on channels 1, 3, 5, 7 and 2 in turn;
//   - state 4 (connected, not new) for reads 120-129, unplugged (all 0)
//     for reads 150-179, then a new connection;
//   - after Ref_punkt_anfahren(N), status 2 on slot N for five reads,
//     then 16 (forgotten when unplugged).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "device/quellvanz.h"
#include "device/sensorwert_adapter.h"

namespace {

struct Script {
    bool installed = false;
    std::uint64_t read = 0;
    std::int64_t searchBegan[QV_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

Script script;

double FromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Put(double* out, double value) { std::memcpy(out, &value, sizeof value); }

struct CodeSpan {
    std::size_t slot;
    std::uint64_t from, to;
    double code;
};

constexpr CodeSpan kCodes[] = {
    {0, 20, 30, 5}, {2, 40, 60, 2}, {4, 60, 80, 3}, {6, 90, 100, 7}, {1, 100, 110, 1},
};

bool Unplugged(std::uint64_t n) { return n >= 150 && n < 180; }

void Fill(device::SensorwertRefs out)
{
    using namespace device::sensorwert_at;
    for (double* value : out)
        Put(value, 0.0);
    if (!script.installed)
        return;
    const std::uint64_t n = script.read++;
    if (Unplugged(n)) {
        for (std::int64_t& began : script.searchBegan)
            began = -1;
        return;
    }
    for (std::size_t s = 0; s < 8; ++s)
        Put(out[kReading + s], (static_cast<double>(n) * 0.37 + static_cast<double>(s)) * (s % 2 ? -1.0 : 1.0));
    if (n % 5 == 0)
        Put(out[kReading + 1], -0.0);
    if (n % 3 == 0)
        Put(out[kReading + 2], std::numeric_limits<double>::denorm_min() * static_cast<double>(n + 1));
    for (std::size_t s = 8; s < QV_SLOTS; ++s)
        Put(out[kReading + s], FromBits(std::uint64_t{0x7FF8000000000000} | (n << 8) | s));
    Put(out[kReserve], FromBits(0x7FF0000000000001 + n));
    for (std::size_t s = 0; s < QV_SLOTS; ++s) {
        const std::int64_t began = script.searchBegan[s];
        Put(out[kStatus + s], began < 0 ? 0.0 : static_cast<std::int64_t>(n) - began < 5 ? 2.0 : 16.0);
    }
    for (const CodeSpan& span : kCodes)
        if (n >= span.from && n < span.to)
            Put(out[kCode + span.slot], span.code);
    Put(out[kVerbunden], n >= 120 && n < 130 ? 4.0 : 1.0);
    Put(out[kUSB_Version], 210.0);
    Put(out[kPID], 62166.0);
}

}  // namespace

extern "C" {

QV_EXPORT void QV_CALL install(double, double, double*, double*, double*, double*, double*)
{
    script = Script{};
    script.installed = true;
}

QV_EXPORT VELMORIX_SENSORWERT_FROM(sensorwert, Fill)

QV_EXPORT void QV_CALL USBClose(void) { script.installed = false; }

QV_EXPORT void QV_CALL Ref_punkt_anfahren(double Kanal)
{
    if (script.installed && Kanal >= 1.0 && Kanal <= 12.0 && Kanal == std::floor(Kanal))
        script.searchBegan[static_cast<std::size_t>(Kanal) - 1] = static_cast<std::int64_t>(script.read);
}

}  // extern "C"
