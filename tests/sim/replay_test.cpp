// The simulator replaying a session file, on a clock the test moves: which
// recorded read each read returns by call and by time, from a start, at a
// speed, in a loop; the end of the recording; what the call log says.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session/session.h"
#include "sim/config.h"
#include "sim/simulator.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using velmorix_test::SetEnv;
using velmorix_test::UnsetEnv;

// Zero-based place of the state among the 40 values of a read; 1.0 there means connected.
constexpr std::size_t kState = 36;

// Read i of the test's recordings: P1 = i, a NaN with payload i on P9,
// connected, and a signalling NaN in Reserve.
session::Call RecordedRead(int i, std::int64_t began_ns)
{
    session::Call call;
    call.entry = session::Entry::sensorwert;
    call.began_ns = began_ns;
    call.values[0] = i;
    // The payload sits in the low bits of a quiet NaN, so i = 2 gives 0x7FF8000000000002 and each
    // read has a bit pattern of its own to check.
    const std::uint64_t nan = 0x7FF8000000000000 | static_cast<std::uint64_t>(i);
    const std::uint64_t signalling = 0x7FF0000000000001;
    // Copied as bytes: assigning a signalling NaN as a double may turn it into a quiet one, and
    // the recording would then no longer hold these bits.
    std::memcpy(&call.values[8], &nan, sizeof nan);
    std::memcpy(&call.values[39], &signalling, sizeof signalling);
    call.values[kState] = 1.0;
    return call;
}

// A test calls Record, then Install, then reads. Install takes its settings from the environment,
// and every call passes now_, which carries on across installs within one test.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = velmorix_test::MakeTempDir("replaytest");
        // The blanks in the name make the quotes around the path in Install necessary.
        file_ = dir_ / "session with blanks.qvs";
        SetEnv("QUELLVANZ_SIM_LOG", (dir_ / "calls.log").string());
    }
    void TearDown() override
    {
        simulator_.Close(now_);
        // Both variables have to go before the last Install, which would otherwise start the
        // replay again and reopen the log.
        UnsetEnv("QUELLVANZ_SIM");
        UnsetEnv("QUELLVANZ_SIM_LOG");
        simulator_.Install(now_);  // closes the log, so that the folder can go
        fs::remove_all(dir_);
    }

    // A recording of `reads` reads 10 ms apart, with an install first and
    // a Ref_punkt_anfahren(3) before read `ref_at`.
    void Record(int reads, int ref_at = -1)
    {
        std::string why;
        auto writer = session::Writer::Open(file_, session::Header{}, why);
        ASSERT_TRUE(writer) << why;
        session::Call install;
        install.entry = session::Entry::install;
        writer->Add(install);
        for (int i = 0; i < reads; ++i) {
            if (i == ref_at) {
                session::Call ref;
                ref.entry = session::Entry::Ref_punkt_anfahren;
                ref.args[0] = 3.0;
                // Halfway between two reads: with ref_at = 4 the call lies at 40 - 5 = 35 ms. The
                // LL keeps the product out of int, which read 299 at 2,990,000,000 ns would
                // overflow.
                ref.began_ns = i * 10'000'000LL - 5'000'000;
                writer->Add(ref);
            }
            writer->Add(RecordedRead(i, i * 10'000'000LL));
        }
    }

    void Install(const std::string& items)
    {
        // The test's items come after the fixed ones, and ctl=off keeps a control file out of
        // these tests.
        SetEnv("QUELLVANZ_SIM", "ctl=off replay=\"" + file_.string() + "\" " + items);
        simulator_.Install(now_);
    }

    // P1 of the read after `seconds`, or -1 when it is unplugged.
    double P1After(double seconds)
    {
        now_ += seconds;
        const sim::Readout out = simulator_.Read(now_);
        // Holds for unplugged reads too, even when the file could not be opened: the values still
        // count as recorded, not as the model's.
        EXPECT_TRUE(out.recorded);
        double state = 0.0;
        double p1 = 0.0;
        std::memcpy(&state, &out.bits[kState], sizeof state);
        std::memcpy(&p1, &out.bits[0], sizeof p1);
        // An unplugged read holding P1 = 3 gives -4, and one holding 0 gives -1, so neither can
        // pass for a connected read and the held value still shows.
        return state == 1.0 ? p1 : -1.0 - p1;
    }

    std::vector<double> ReadsBy(const std::vector<double>& steps)
    {
        std::vector<double> p1;
        // Steps add up, since P1After moves now_ each time: 0.0, 0.105, 0.25 read at 0, 0.105 and
        // 0.355 s after the install.
        for (double step : steps)
            p1.push_back(P1After(step));
        return p1;
    }

    std::string Log() const
    {
        std::ifstream in(dir_ / "calls.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int LogCount(const std::string& text) const
    {
        const std::string log = Log();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    fs::path dir_;
    fs::path file_;
    sim::Simulator simulator_;
    // Well past the end of every recording here, so a replay that took the clock itself for the
    // place in the recording, rather than the time since it began, would fail at once.
    double now_ = 500.0;
};

// -1 - P1: the value read unplugged (state 0), holding read P1.
TEST_F(ReplayTest, ByCallEachReadIsTheNextRecordedOneThenTheLastHeldUnplugged)
{
    Record(4);
    Install("by=call");
    // However far apart the reads come.
    EXPECT_EQ(ReadsBy({0.0, 5.0, 0.001, 0.01, 0.01, 0.01}), (std::vector<double>{0, 1, 2, 3, -4, -4}));
    // Two reads came after the end, but the line is written once.
    EXPECT_EQ(LogCount("replay: end of the recording after 4 reads; the last reading held, unplugged"), 1) << Log();
}

TEST_F(ReplayTest, ReadsAreTheRecordedBits)
{
    Record(3);
    Install("");
    for (int i = 0; i < 3; ++i) {
        const sim::Readout out = simulator_.Read(now_ += 0.01);
        const session::Call expected = RecordedRead(i, 0);
        for (std::size_t v = 0; v < 40; ++v) {
            std::uint64_t bits;
            // Compared as integers because a NaN never equals itself, and because a changed
            // payload or a quieted NaN must show.
            std::memcpy(&bits, &expected.values[v], sizeof bits);
            EXPECT_EQ(out.bits[v], bits) << "read " << i << " value " << v;
        }
    }
}

TEST_F(ReplayTest, StartSpeedAndLoop)
{
    Record(100);  // reads 0..99 at 0 s .. 0.99 s
    struct Case {
        const char* items;
        std::vector<double> steps;  // seconds before each read
        std::vector<double> p1;
    };
    // By time, a read returns the latest recorded one at or before its moment: with speed=2
    // start=0.5, 0.1025 s later is 0.5 + 0.205 = 0.705 s, read 70. -100 is read 99 held unplugged.
    // A loop goes back to start, not to read 0, so 97 follows 99.
    const Case cases[] = {
        {"by=call start=0.5", {0.0, 0.01, 0.5}, {50, 51, 52}},
        {"by=time", {0.0, 0.105, 0.25, 0.6, 0.1}, {0, 10, 35, 95, -100}},
        {"by=time speed=2 start=0.5", {0.0, 0.1025, 0.1025, 0.1025}, {50, 70, 91, -100}},
        {"by=time speed=0.5", {0.0, 0.205, 0.2}, {0, 10, 20}},
        {"by=time start=0.995", {0.0, 0.004, 0.01}, {99, 99, -100}},
        {"by=call loop=1 start=0.97", {0.0, 0.01, 0.01, 0.01, 0.01}, {97, 98, 99, 97, 98}},
        {"by=time loop=1 start=0.9", {0.0, 0.05, 0.06, 0.05}, {90, 95, 90, 95}},
    };
    for (const Case& c : cases) {
        // No Close in between: each install has to begin its replay afresh at the current now_,
        // whatever the case before left.
        Install(c.items);
        EXPECT_EQ(ReadsBy(c.steps), c.p1) << c.items;
    }
}

TEST_F(ReplayTest, ReferenceSearchAndCloseAreLoggedWithWhereTheRecordingStands)
{
    Record(10, 4);
    Install("by=call");
    // Six reads by call end on index 5, recorded at 0.050 s; the log counts from one and so says
    // read 6.
    ReadsBy({0.0, 0.01, 0.01, 0.01, 0.01, 0.01});
    simulator_.StartReference(now_, 3.0);
    simulator_.Close(now_);
    const std::string log = Log();
    EXPECT_NE(log.find("Ref_punkt_anfahren 3 replay: at 0.050 s of the recording, read 6; recorded up to there: "
                       "Ref_punkt_anfahren 3 at 0.035 s"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("USBClose sensorwert=6 replay: at 0.050 s of the recording, read 6"), std::string::npos)
        << log;
}

TEST_F(ReplayTest, ADamagedBlockIsSkippedAndSaidOnceAlsoWhenTheReplayLoops)
{
    Record(300);  // blocks of a second each: reads 0-99, 100-199, 200-299
    {
        // The inner block closes the file, so that the changed byte is on disk before Install
        // opens it.
        std::fstream file(file_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(0, std::ios::end);
        const auto middle = static_cast<std::streamoff>(file.tellg()) / 2;
        file.seekg(middle);
        // XOR with a nonzero mask is sure to change the byte, whatever it was. The middle of the
        // file falls in the second of three blocks, reads 100-199.
        const char byte = static_cast<char>(file.get() ^ 0x20);
        // get() moved the position on by one, and a file stream needs a seek between reading and
        // writing.
        file.seekp(middle);
        file.put(byte);
    }
    Install("by=call loop=1");
    std::vector<double> p1;
    // With 100 reads lost a pass is 200 long, so 400 reads make two passes and meet the damage
    // twice, yet the log may name it once.
    for (int i = 0; i < 400; ++i)
        p1.push_back(P1After(0.01));
    EXPECT_EQ(p1[99], 99);
    EXPECT_EQ(p1[100], 200) << "the damaged block's reads are skipped, the rest replays";
    EXPECT_EQ(p1[199], 299);
    EXPECT_EQ(p1[200], 0) << "again from the start";
    EXPECT_EQ(LogCount("replay: damaged block at byte "), 1) << Log();
}

TEST_F(ReplayTest, ARecordingThatDoesNotOpenReadsStateZeroNotTheModel)
{
    std::ofstream(file_) << "no session file";
    Install("by=call");
    // State 0 with P1 = 0 gives -1 for each read; the model would show a connected device.
    EXPECT_EQ(ReadsBy({0.0, 0.01}), (std::vector<double>{-1, -1}));
    EXPECT_EQ(LogCount("every read is state 0"), 1) << Log();
}

TEST(ReplayConfig, Keys)
{
    struct Case {
        const char* text;
        bool ok;
        const char* file;
        double speed, start;
        bool loop, byTime;
    };
    const Case cases[] = {
        {"replay=a.qvs", true, "a.qvs", 1, 0, false, false},
        {"replay=\"C:\\My Sessions\\a;b.qvs\" by=time speed=4 start=12.5 loop=1", true, "C:\\My Sessions\\a;b.qvs", 4,
         12.5, true, true},
        {"speed3=2 replay=a", true, "a", 1, 0, false, false},
        {"replay=", false, "", 0, 0, false, false},
        {"replay=a by=tick", false, "", 0, 0, false, false},
        {"replay=a loop=yes", false, "", 0, 0, false, false},
        {"replay=a start=-1", false, "", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        // A fresh configuration for each text, so that no case inherits a key from the one before.
        sim::Config config = sim::DefaultConfig();
        std::string why;
        ASSERT_EQ(sim::ApplyText(config, c.text, 0.0, why), c.ok) << c.text << ": " << why;
        // A refused text has only placeholders in the other columns, so there is nothing to
        // compare.
        if (!c.ok)
            continue;
        EXPECT_EQ(config.replay.file, c.file);
        // speed3=2 sets one axis and leaves this at 1; only the plain speed key reaches the
        // replay.
        EXPECT_EQ(config.replay.speed, c.speed) << c.text;
        EXPECT_EQ(config.replay.start, c.start) << c.text;
        EXPECT_EQ(config.replay.loop, c.loop) << c.text;
        EXPECT_EQ(config.replay.by == sim::ReplayConfig::By::Time, c.byTime) << c.text;
    }
    sim::Config config = sim::DefaultConfig();
    std::string why;
    // The last argument marks the text as a live command. The speed may change that way, but the
    // file may not.
    EXPECT_FALSE(sim::ApplyText(config, "replay=b", 0.0, why, true)) << "a live command cannot start a replay";
    EXPECT_TRUE(sim::ApplyText(config, "speed=3", 0.0, why, true)) << why;
    EXPECT_EQ(config.replay.speed, 3.0);
}

}  // namespace
