// Writes session files for the tests and the figures, faster than real time:
//   make_session small FILE        the small file whose figures the tests know
//                                  (its calls: see Small below)
//   make_session moving FILE HOURS HOURS of reads at 10 ms of a device whose
//                                  twelve axes move (a figure of quellvanz-session info)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "session/session.h"

namespace {

constexpr std::int64_t kStartUtc = 1'798'761'600'000'000'000LL;  // 2027-01-01T00:00:00Z
constexpr std::int64_t kMs = 1'000'000;

session::Header FixedHeader()
{
    session::Header h;
    h.program = "make_session";
    h.library_path = "/opt/quellvanz/quellvanz.dll";
    h.library_size = 12345;
    h.library_sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    h.host = "prüfstand";
    h.start_utc_ns = kStartUtc;
    return h;
}

session::Call At(session::Entry entry, std::int64_t began, std::int64_t took)
{
    session::Call c;
    c.entry = entry;
    c.began_ns = began;
    c.began_utc_ns = kStartUtc + began;
    c.took_ns = took;
    return c;
}

void SetBits(double& d, std::uint64_t bits) { std::memcpy(&d, &bits, sizeof d); }

// install at 0; 300 reads from 1 ms on, 10 ms apart, the 101st 35 ms after
// the one before; read i takes 2000 + i ns, read 250 takes 5 ms; the state
// 1 for reads 0..99, 0 for 100..149, 1 for 150 and 4 after it; channel 3
// code 2 in reads 20..39 and code 3 in 40..49, channel 12 code 7 in reads
// 290..299; read 5's readings of slots 1..4 a NaN with a payload, -0, the
// smallest subnormal and +inf, the others i / 2 + slot; a note after read 10;
// Ref_punkt_anfahren(3) 2 ms after read 60; USBClose 5 ms after the last read.
void Small(session::Writer& w)
{
    session::Call install = At(session::Entry::install, 0, 50'000);
    w.Add(install);
    std::int64_t began = 1 * kMs;
    for (int i = 0; i < 300; ++i) {
        if (i == 100)
            began += 25 * kMs;
        session::Call c = At(session::Entry::sensorwert, began, i == 250 ? 5 * kMs : 2000 + i);
        for (int slot = 0; slot < 12; ++slot)
            c.values[static_cast<std::size_t>(slot)] = i / 2.0 + slot;
        if (i == 5) {
            SetBits(c.values[0], 0x7ff4000000c0ffeeULL);
            SetBits(c.values[1], 0x8000000000000000ULL);
            SetBits(c.values[2], 0x0000000000000001ULL);
            SetBits(c.values[3], 0x7ff0000000000000ULL);
        }
        c.values[24 + 2] = i >= 20 && i < 40 ? 2 : i >= 40 && i < 50 ? 3 : 0;
        c.values[24 + 11] = i >= 290 ? 7 : 0;
        c.values[36] = i < 100 ? 1 : i < 150 ? 0 : i == 150 ? 1 : 4;
        c.values[37] = 209;
        c.values[38] = 62170;
        w.Add(c);
        if (i == 10)
            w.Note("Kanal 3 gepr\xc3\xbc"
                   "ft");
        if (i == 60) {
            session::Call ref = At(session::Entry::Ref_punkt_anfahren, began + 2 * kMs, 30'000);
            ref.args[0] = 3.0;
            w.Add(ref);
        }
        began += 10 * kMs;
    }
    w.Add(At(session::Entry::USBClose, began - 10 * kMs + 5 * kMs, 40'000));
}

// The simulator's default motion, roughly: every axis a slow sine of its own
// with a little noise, times and durations with a jitter of microseconds.
void Moving(session::Writer& w, double hours)
{
    const auto calls = static_cast<std::int64_t>(hours * 3600 * 100);
    std::uint64_t noise = 0x9e3779b97f4a7c15ULL;
    for (std::int64_t i = 0; i < calls; ++i) {
        noise = noise * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto jitter = static_cast<std::int64_t>(noise >> 50);  // 0 .. 16 µs
        session::Call c = At(session::Entry::sensorwert, i * 10 * kMs + jitter, 3000 + (jitter & 1023));
        const double t = static_cast<double>(i) / 100.0;
        for (int slot = 0; slot < 12; ++slot)
            c.values[static_cast<std::size_t>(slot)] =
                1000.0 * std::sin(t / (3.0 + slot)) + static_cast<double>((noise >> (slot * 4)) & 15) / 4096.0;
        c.values[36] = 4;
        c.values[37] = 209;
        c.values[38] = 62170;
        w.Add(c);
        if (i % 4096 == 4095)
            w.Drain();  // never more waiting than the writer keeps
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc >= 3 ? argv[1] : "";
    if (!(what == "small" && argc == 3) && !(what == "moving" && argc == 4)) {
        std::fprintf(stderr, "usage: make_session small FILE | make_session moving FILE HOURS\n");
        return 2;
    }
    std::string why;
    auto writer = session::Writer::Open(argv[2], FixedHeader(), why);
    if (!writer) {
        std::fprintf(stderr, "make_session: %s\n", why.c_str());
        return 1;
    }
    if (what == "small")
        Small(*writer);
    else
        Moving(*writer, std::strtod(argv[3], nullptr));
    return writer->Close() ? 0 : 1;
}
