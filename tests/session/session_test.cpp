// The session file library: what goes in comes out bit for bit, blocks keep
// to a second, a damaged or cut block costs only itself, a writer killed at
// any moment leaves a file that reads, and a disk error ends the recording
// with its reason said once while Add goes on.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "session/format.h"
#include "session/session.h"
#include "session/sha256.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_env.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clock/clock.h"
#endif

namespace {

namespace fs = std::filesystem;
using session::Call;
using session::Entry;

// Sets a double's bits without a floating-point register, which on i686 (x87)
// would quiet a signalling NaN.
void SetBits(double& d, std::uint64_t bits) { std::memcpy(&d, &bits, sizeof d); }

session::Header SomeHeader()
{
    session::Header h;
    h.program = "velmorix-read 9.8.7";
    h.library_path = "/opt/Ger\xc3\xa4t/quellvanz.dll";
    h.library_size = 0x1'2345'6789ULL;
    h.library_sha256 = std::string(64, 'a');
    h.library_version = "4.5.6.7";
    h.host = "messplatz-3";
    h.start_utc_ns = 1'798'761'600'123'456'789LL;
    h.tick_interval_ns = 20'000'000;
    return h;
}

// A sensorwert call at `began_ns` whose values all differ from call to call.
Call MovingCall(std::int64_t index, std::int64_t began_ns)
{
    Call c;
    c.began_ns = began_ns;
    c.began_utc_ns = 1'798'761'600'000'000'000LL + began_ns + index % 7;
    c.took_ns = 1000 + index % 13;
    for (std::size_t i = 0; i < 40; ++i)
        c.values[i] = static_cast<double>(index) + static_cast<double>(i) / 64.0;
    return c;
}

struct Read {
    session::Header header;
    std::vector<session::Reader::Item> items;
    std::vector<std::uint64_t> blockOf;  // blocks() when each item came
    std::vector<session::Damaged> damaged;
};

Read ReadAll(const fs::path& file)
{
    std::string why;
    auto reader = session::Reader::Open(file, why);
    if (!reader)
        throw std::runtime_error(why);
    Read r;
    r.header = reader->header();
    for (session::Reader::Item item; reader->Next(item);) {
        r.items.push_back(item);
        r.blockOf.push_back(reader->blocks());
    }
    r.damaged = reader->damaged();
    return r;
}

bool SameBits(const Call& a, const Call& b)
{
    return a.entry == b.entry && a.began_ns == b.began_ns && a.began_utc_ns == b.began_utc_ns &&
           a.took_ns == b.took_ns && std::memcmp(a.args.data(), b.args.data(), sizeof a.args) == 0 &&
           std::memcmp(a.values.data(), b.values.data(), sizeof a.values) == 0;
}

// The offsets of the blocks in a file, found by their frames.
std::vector<std::pair<std::uint64_t, session::format::Frame>> Blocks(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::uint64_t, session::format::Frame>> blocks;
    for (std::size_t at = 0; at + session::format::kFrameSize <= bytes.size();) {
        session::format::Frame frame;
        if (!session::format::ReadFrame(reinterpret_cast<const std::uint8_t*>(&bytes[at]), frame))
            throw std::runtime_error("no frame at " + std::to_string(at));
        blocks.emplace_back(at, frame);
        at += session::format::kFrameSize + frame.stored;
    }
    return blocks;
}

void WriteFile(const fs::path& file, const std::vector<Call>& calls)
{
    std::string why;
    auto writer = session::Writer::Open(file, SomeHeader(), why);
    ASSERT_TRUE(writer) << why;
    for (const Call& c : calls)
        writer->Add(c);
}

// 5 s of moving calls at 10 ms: five blocks of calls after the header.
std::vector<Call> FiveSeconds()
{
    std::vector<Call> calls;
    for (std::int64_t i = 0; i < 500; ++i)
        calls.push_back(MovingCall(i, i * 10'000'000));
    return calls;
}

TEST(Sha256, KnownVectorsWholeAndInPieces)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: the length needs a block of its own
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const Case& c : cases) {
        session::Sha256 whole;
        whole.Update(c.message.data(), c.message.size());
        EXPECT_EQ(whole.HexDigest(), c.digest) << c.message.size() << " bytes";
        session::Sha256 pieces;  // across the 64-byte chunks at uneven places
        for (std::size_t at = 0; at < c.message.size(); at += 37)
            pieces.Update(c.message.data() + at, std::min<std::size_t>(37, c.message.size() - at));
        EXPECT_EQ(pieces.HexDigest(), c.digest) << c.message.size() << " bytes in pieces";
    }
}

TEST(Sha256, OfAFileAndOfNone)
{
    velmorix_test::TempFolder dir("session_sha");
    {
        std::ofstream(dir.path() / "f", std::ios::binary) << "abc";
    }
    std::string why;
    EXPECT_EQ(session::FileSha256(dir.path() / "f", why),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(session::FileSha256(dir.path() / "none", why), "");
    EXPECT_NE(why.find("none"), std::string::npos) << why;
}

TEST(Session, EveryCallNoteAndHeaderFieldComesBackBitForBit)
{
    const std::uint64_t kSpecial[] = {
        0x7ff8000000000000ULL,  // quiet NaN
        0x7ff8dead0000beefULL,  // quiet NaN with a payload
        0x7ff0000000000001ULL,  // signalling NaN
        0xfff4000000000123ULL,  // negative signalling NaN with a payload
        0x8000000000000000ULL,  // -0
        0x0000000000000001ULL,  // the smallest subnormal
        0x800fffffffffffffULL,  // the largest negative subnormal
        0x7ff0000000000000ULL,  // +inf
        0xfff0000000000000ULL,  // -inf
        0x7fefffffffffffffULL,  // the largest double
    };
    std::vector<Call> calls;
    for (std::size_t k = 0; k < 30; ++k) {
        Call c;
        c.entry = static_cast<Entry>(1 + k % 4);
        // Times that go back, jump and sit at the ends of their range.
        c.began_ns = k == 3 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(k * 10'000'000) - 5;
        c.began_utc_ns = k == 4   ? std::numeric_limits<std::int64_t>::min()
                         : k == 3 ? std::numeric_limits<std::int64_t>::max() - 7
                                  : 1'798'761'600'000'000'000LL + c.began_ns;
        c.took_ns = k == 5 ? -1 : static_cast<std::int64_t>(k * 977);
        SetBits(c.args[0], kSpecial[k % 10]);
        c.args[1] = static_cast<double>(k);
        for (std::size_t i = 0; i < 40; ++i)
            SetBits(c.values[i], kSpecial[(i + k) % 10]);
        if (k % 5 == 0)
            c.values = calls.empty() ? c.values : calls.back().values;  // a read that equals the one before
        calls.push_back(c);
    }
    velmorix_test::TempFolder dir("session_roundtrip");
    const fs::path file = dir.path() / "s.qvs";
    {
        std::string why;
        auto writer = session::Writer::Open(file, SomeHeader(), why);
        ASSERT_TRUE(writer) << why;
        writer->Note("library missing: first");
        for (std::size_t k = 0; k < calls.size(); ++k) {
            writer->Add(calls[k]);
            if (k == 9)
                writer->Note("Umlaute: \xc3\xa4\xc3\xb6\xc3\xbc");
        }
        writer->Note("last");
        EXPECT_FALSE(writer->Failed());
        EXPECT_EQ(writer->Failure(), "");
    }
    const Read r = ReadAll(file);
    const session::Header h = SomeHeader();
    EXPECT_EQ(r.header.format_version, 1u);
    EXPECT_EQ(r.header.program, h.program);
    EXPECT_EQ(r.header.library_path, h.library_path);
    EXPECT_EQ(r.header.library_size, h.library_size);
    EXPECT_EQ(r.header.library_sha256, h.library_sha256);
    EXPECT_EQ(r.header.library_version, h.library_version);
    EXPECT_EQ(r.header.host, h.host);
    EXPECT_EQ(r.header.start_utc_ns, h.start_utc_ns);
    EXPECT_EQ(r.header.tick_interval_ns, h.tick_interval_ns);
    EXPECT_TRUE(r.damaged.empty());
    ASSERT_EQ(r.items.size(), calls.size() + 3);
    EXPECT_TRUE(r.items[0].is_note);
    EXPECT_EQ(r.items[0].note, "library missing: first");
    EXPECT_TRUE(r.items[11].is_note);
    EXPECT_EQ(r.items[11].note, "Umlaute: \xc3\xa4\xc3\xb6\xc3\xbc");
    EXPECT_EQ(r.items.back().note, "last");
    std::size_t k = 0;
    for (const auto& item : r.items) {
        if (item.is_note)
            continue;
        EXPECT_TRUE(SameBits(item.call, calls[k])) << "call " << k;
        ++k;
    }
}

TEST(Session, NoBlockHoldsASecondOfCalls)
{
    velmorix_test::TempFolder dir("session_blocks");
    const fs::path file = dir.path() / "s.qvs";
    // 10 s of calls given at once, faster than real time, with a gap of 3 s.
    std::vector<Call> calls;
    for (std::int64_t i = 0; i < 1000; ++i)
        calls.push_back(MovingCall(i, i * 10'000'000 + (i >= 500 ? 3'000'000'000 : 0)));
    WriteFile(file, calls);
    const Read r = ReadAll(file);
    ASSERT_EQ(r.items.size(), calls.size());
    std::map<std::uint64_t, std::pair<std::int64_t, std::int64_t>> span;  // block: first and last began_ns
    for (std::size_t i = 0; i < r.items.size(); ++i) {
        auto [it, made] = span.try_emplace(r.blockOf[i], r.items[i].call.began_ns, r.items[i].call.began_ns);
        it->second.second = r.items[i].call.began_ns;
    }
    EXPECT_GE(span.size(), 10u);
    for (const auto& [block, firstLast] : span)
        EXPECT_LT(firstLast.second - firstLast.first, 1'000'000'000) << "block " << block;
}

TEST(Session, ADamagedBlockIsNamedAndSkippedTheRestReads)
{
    // A byte flipped in a block's stream, in its frame's lengths, in its magic.
    struct Case {
        const char* what;
        std::size_t at;  // bytes into the block
        const char* says;
    };
    const Case cases[] = {{"stream", session::format::kFrameSize + 40, "block 3: its checksum does not match"},
                          {"frame length", 13, "its frame does not check"},
                          {"magic", 1, "its frame does not check"}};
    for (const Case& c : cases) {
        velmorix_test::TempFolder dir("session_damaged");
        const fs::path file = dir.path() / "s.qvs";
        const std::vector<Call> calls = FiveSeconds();
        WriteFile(file, calls);
        const auto blocks = Blocks(file);
        ASSERT_EQ(blocks.size(), 6u);
        const auto [offset, frame] = blocks[3];
        {
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(static_cast<std::streamoff>(offset + c.at));
            const char byte = static_cast<char>(f.get() ^ 0x20);
            f.seekp(static_cast<std::streamoff>(offset + c.at));
            f.put(byte);
        }
        const Read r = ReadAll(file);
        ASSERT_EQ(r.damaged.size(), 1u) << c.what;
        EXPECT_EQ(r.damaged[0].offset, offset) << c.what;
        EXPECT_NE(r.damaged[0].why.find(c.says), std::string::npos) << c.what << ": " << r.damaged[0].why;
        // Every call but block 3's, in order and bit for bit.
        ASSERT_EQ(r.items.size(), 400u) << c.what;
        for (std::size_t i = 0; i < r.items.size(); ++i) {
            const std::size_t k = i < 200 ? i : i + 100;
            EXPECT_TRUE(SameBits(r.items[i].call, calls[k])) << c.what << ": call " << k;
        }
    }
}

TEST(Session, ACutFileEndsAtItsLastWholeBlock)
{
    // Cut in a block's stream, in its frame, and after a bare byte of the next.
    struct Case {
        const char* what;
        std::int64_t keep;  // bytes of block 4 kept (its frame first)
        std::size_t calls;
        const char* says;
    };
    const Case cases[] = {{"in the stream", 100, 300, "block 4 cut off"},
                          {"in the frame", 10, 300, "10 bytes into a block's frame"},
                          {"at its first byte", 1, 300, "1 bytes into a block's frame"}};
    for (const Case& c : cases) {
        velmorix_test::TempFolder dir("session_cut");
        const fs::path file = dir.path() / "s.qvs";
        const std::vector<Call> calls = FiveSeconds();
        WriteFile(file, calls);
        const auto blocks = Blocks(file);
        ASSERT_EQ(blocks.size(), 6u);
        fs::resize_file(file, blocks[4].first + static_cast<std::uint64_t>(c.keep));
        const Read r = ReadAll(file);
        ASSERT_EQ(r.damaged.size(), 1u) << c.what;
        EXPECT_EQ(r.damaged[0].offset, blocks[4].first) << c.what;
        EXPECT_NE(r.damaged[0].why.find(c.says), std::string::npos) << c.what << ": " << r.damaged[0].why;
        ASSERT_EQ(r.items.size(), c.calls) << c.what;
        EXPECT_TRUE(SameBits(r.items.back().call, calls[c.calls - 1])) << c.what;
    }
}

TEST(Session, WhatIsNoSessionFileIsRefused)
{
    velmorix_test::TempFolder dir("session_none");
    std::ofstream(dir.path() / "text", std::ios::binary) << "Messwerte;1;2\n";
    std::ofstream(dir.path() / "empty", std::ios::binary).flush();
    for (const char* name : {"text", "empty", "missing"}) {
        std::string why;
        EXPECT_FALSE(session::Reader::Open(dir.path() / name, why)) << name;
        EXPECT_NE(why.find(name), std::string::npos) << why;
    }
}

TEST(Session, AFileThatCannotBeMadeIsRefusedWithItsReason)
{
    velmorix_test::TempFolder dir("session_unmade");
    std::ofstream(dir.path() / "plain", std::ios::binary) << "x";
    std::vector<fs::path> files = {dir.path() / "no folder" / "s.qvs", dir.path() / "plain" / "s.qvs"};
#ifndef _WIN32
    files.emplace_back("/dev/full");  // opens, but takes no header
#endif
    for (const fs::path& file : files) {
        std::string why;
        EXPECT_FALSE(session::Writer::Open(file, SomeHeader(), why)) << file;
        EXPECT_NE(why.find(file.string()), std::string::npos) << why;
    }
}

#ifndef _WIN32

// A child process of this test, running `body`, and its end.
template <typename Body>
pid_t Fork(Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    return pid;
}

TEST(Session, AWriterKilledAtAnyMomentLeavesAFileThatReadsAndLosesOnlyTheLastSecond)
{
    velmorix_test::TempFolder dir("session_kill");
    std::mt19937 random(12345);
    // Shared with the child: when it began, and how many calls it has added.
    struct Progress {
        std::int64_t startNs;
        std::int64_t added;
    };
    auto* progress = static_cast<Progress*>(
        mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    for (int run = 0; run < 20; ++run) {
        const fs::path file = dir.path() / ("kill" + std::to_string(run) + ".qvs");
        progress->added = -1;
        const pid_t child = Fork([&] {
            std::string why;
            auto writer = session::Writer::Open(file, SomeHeader(), why);
            if (!writer)
                _exit(3);
            progress->startNs = clocks::NowNs();
            // Calls of ever-new values: in every other run fast, so that blocks
            // are large and a kill often finds one half written; in the others
            // one each 10 ms, as a readout makes them, where only the closing
            // of a block each second bounds what a kill takes.
            const bool fast = run % 2 == 0;
            for (std::int64_t i = 0;; ++i) {
                Call c = MovingCall(i, clocks::NowNs());
                SetBits(c.values[7], random() * 0x9e3779b97f4a7c15ULL);
                writer->Add(c);
                __atomic_store_n(&progress->added, i + 1, __ATOMIC_RELEASE);
                if (!fast)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                else if (i % 20 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        while (__atomic_load_n(&progress->added, __ATOMIC_ACQUIRE) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        const std::int64_t killedNs = clocks::NowNs();
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run;

        const Read r = ReadAll(file);
        EXPECT_EQ(r.header.program, SomeHeader().program) << "run " << run;
        // At most a cut block at the end.
        ASSERT_LE(r.damaged.size(), 1u) << "run " << run << ": " << r.damaged[0].why;
        if (!r.damaged.empty()) {
            EXPECT_NE(r.damaged[0].why.find("cut off"), std::string::npos) << "run " << run << ": " << r.damaged[0].why;
        }
        // The calls from the first on, none missing; what is lost began within
        // the last second before the kill (and the time a loaded machine may
        // take to write a block: one more second).
        for (std::size_t i = 0; i < r.items.size(); ++i)
            ASSERT_EQ(r.items[i].call.values[0], static_cast<double>(i)) << "run " << run;
        if (killedNs - progress->startNs > 2'000'000'000) {
            ASSERT_FALSE(r.items.empty()) << "run " << run;
            EXPECT_GE(r.items.back().call.began_ns, killedNs - 2'000'000'000)
                << "run " << run << ": " << r.items.size() << " of " << progress->added << " calls read";
        }
    }
    munmap(progress, sizeof(Progress));
}

TEST(Session, AddNeverWaitsOnTheDisk)
{
    velmorix_test::TempFolder dir("session_stuck");
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // so that the writer's open need not wait
    ASSERT_GE(readEnd, 0);
    std::string why;
    auto writer = session::Writer::Open(fifo, SomeHeader(), why);
    ASSERT_TRUE(writer) << why;
    // Nobody reads: once the pipe is full, the writer's thread waits in its
    // write, as on a disk that has stopped. The calls go on, past the most
    // that the writer keeps waiting.
    // Each call holds a value of 8 random bytes, so that the pipe's 64 KiB
    // take a few thousand calls, never the hundred thousand past the most.
    constexpr std::int64_t kCalls = 400'000;
    auto adding = std::async(std::launch::async, [&] {
        std::mt19937_64 random(7);
        for (std::int64_t i = 0; i < kCalls; ++i) {
            Call c = MovingCall(i, i * 10'000'000);
            SetBits(c.values[7], random());
            writer->Add(c);
        }
    });
    const bool returned = adding.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "Add waited for the writer's thread";
    // Now the pipe is read into a file, and what came through reads: every
    // call that was kept, in order, and a note of those that were not.
    const fs::path file = dir.path() / "through.qvs";
    std::thread drain([&] {
        fcntl(readEnd, F_SETFL, 0);
        std::ofstream out(file, std::ios::binary);
        char buffer[1 << 16];
        for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;)
            out.write(buffer, n);
    });
    adding.wait();
    writer.reset();
    drain.join();
    close(readEnd);
    const Read r = ReadAll(file);
    EXPECT_TRUE(r.damaged.empty());
    std::int64_t calls = 0, dropped = 0;
    for (const auto& item : r.items) {
        if (item.is_note) {
            dropped += std::stoll(item.note);
            EXPECT_NE(item.note.find("calls not recorded: the disk fell behind"), std::string::npos) << item.note;
            continue;
        }
        if (dropped == 0) {
            ASSERT_EQ(item.call.values[0], static_cast<double>(calls));
        }
        ++calls;
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(calls + dropped, kCalls);
}

TEST(Session, ADiskErrorEndsTheRecordingSaidOnceAndAddGoesOn)
{
    velmorix_test::TempFolder dir("session_full");
    const fs::path file = dir.path() / "s.qvs";
    const fs::path said = dir.path() / "stderr";
    // The child may write no more than 64 KiB to any file: as a disk that is full after it.
    const pid_t child = Fork([&] {
        std::FILE* err = std::freopen(said.c_str(), "w", stderr);
        if (!err)
            _exit(3);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        auto writer = session::Writer::Open(file, SomeHeader(), why);
        if (!writer)
            _exit(4);
        const std::int64_t start = clocks::NowNs();
        std::int64_t i = 0;
        // Until the recording has ended, then as many calls again.
        while (!writer->Failed() && clocks::NowNs() - start < 20'000'000'000) {
            Call c = MovingCall(i, i * 10'000'000);
            writer->Add(c);
            if (++i % 100 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!writer->Failed())
            _exit(5);
        for (std::int64_t k = 0; k < 100'000; ++k)
            writer->Add(MovingCall(k, k));
        writer->Note("after the end");
        if (writer->Failure().find("File too large") == std::string::npos)
            _exit(6);
        writer.reset();
        std::fflush(stderr);
        _exit(0);
    });
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const auto lines = velmorix_test::FileLines(said);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("recording ended: cannot write " + file.string()), std::string::npos) << lines[0];
    // What reached the file reads: calls from the first on, then the cut block.
    const Read r = ReadAll(file);
    EXPECT_GT(r.items.size(), 0u);
    for (std::size_t i = 0; i < r.items.size(); ++i)
        ASSERT_EQ(r.items[i].call.values[0], static_cast<double>(i));
    EXPECT_LE(fs::file_size(file), 64u * 1024);
}

#endif

}  // namespace
