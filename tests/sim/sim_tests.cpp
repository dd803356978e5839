// Tests of the device simulator, loaded as the program loads a device library:
// the built quellvanz.dll by path, through its four entry points. The library
// reads QUELLVANZ_SIM, QUELLVANZ_SIM_LOG and the folder of its control file
// (XDG_RUNTIME_DIR on Linux, LOCALAPPDATA on Windows) at install, so each
// test sets them and then installs.
//
// What depends on time (motion, cycles, reference searches, the control
// file's polling) is tested on the simulator itself, whose every call takes
// the time: the tests move that clock, and each read comes at exactly the
// moment it is meant to show, however busy the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/quellvanz.h"
#include "sim/io.h"
#include "sim/simulator.h"
#include "tests/support/control_folder.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/dynamic_library.h"
#include "tests/support/file_access.h"
#include "tests/support/held_file.h"
#include "tests/support/process.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kSlots = QV_SLOTS;

using velmorix_test::ControlFileIn;
using velmorix_test::ProcessId;
using velmorix_test::SetEnv;
using velmorix_test::StderrCapture;
using velmorix_test::UnsetEnv;

constexpr const char* kFolderVariable = velmorix_test::kControlFolderVariable;

// The four entry points of one loaded copy of the library.
struct Library {
    velmorix_test::DynamicLibrary library;
    qv_install_fn install = nullptr;
    qv_sensorwert_fn sensorwert = nullptr;
    qv_USBClose_fn USBClose = nullptr;
    qv_Ref_punkt_anfahren_fn Ref_punkt_anfahren = nullptr;

    explicit Library(const std::string& path) : library(path)
    {
        install = library.get<qv_install_fn>("install");
        sensorwert = library.get<qv_sensorwert_fn>("sensorwert");
        USBClose = library.get<qv_USBClose_fn>("USBClose");
        Ref_punkt_anfahren = library.get<qv_Ref_punkt_anfahren_fn>("Ref_punkt_anfahren");
    }

    void Install() const
    {
        double r3 = 0, temp = 0, r5 = 0, r6 = 0, r7 = 0;
        install(0.0, 0.0, &r3, &temp, &r5, &r6, &r7);
    }
};

// The 40 values of one read, in the order of the call.
struct Values {
    std::array<double, 40> v{};
    double Reading(std::size_t slot) const { return v[slot - 1]; }
    double Reference(std::size_t slot) const { return v[kSlots + slot - 1]; }
    double Error(std::size_t slot) const { return v[2 * kSlots + slot - 1]; }
    double State() const { return v[36]; }
    double Usb() const { return v[37]; }
    double Pid() const { return v[38]; }
};

// The values sensorwert writes for `out`, in the order of the call.
Values FromReadout(const sim::Readout& out)
{
    Values x;
    for (std::size_t s = 0; s < kSlots; ++s) {
        x.v[s] = out.reading[s];
        x.v[kSlots + s] = out.reference[s];
        x.v[2 * kSlots + s] = out.error[s];
    }
    x.v[36] = out.state;
    x.v[37] = out.usbVersion;
    x.v[38] = out.productId;
    x.v[39] = out.reserve;
    return x;
}

// One read; every value starts as NaN so that a value the library did not
// write shows.
Values Read(const Library& lib)
{
    Values x;
    x.v.fill(std::numeric_limits<double>::quiet_NaN());
    double* p = x.v.data();
    lib.sensorwert(p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7, p + 8, p + 9, p + 10, p + 11, p + 12, p + 13,
                   p + 14, p + 15, p + 16, p + 17, p + 18, p + 19, p + 20, p + 21, p + 22, p + 23, p + 24, p + 25,
                   p + 26, p + 27, p + 28, p + 29, p + 30, p + 31, p + 32, p + 33, p + 34, p + 35, p + 36, p + 37,
                   p + 38, p + 39);
    return x;
}

std::string FileText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void AppendLine(const fs::path& path, const std::string& line) { std::ofstream(path, std::ios::app) << line << '\n'; }

// Polls `done` every 10 ms until it holds or `bound` passes; returns done().
// For what runs on a clock the test does not own: the library's, another
// process's.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    return done();
}

class SimTest : public ::testing::Test {
protected:
    static const Library& Lib()
    {
        static const Library library(SIM_LIBRARY_PATH);
        return library;
    }

    void SetUp() override
    {
        dir_ = velmorix_test::MakeTempDir("simtest");
        SetEnv(kFolderVariable, dir_.string());
        UnsetEnv("QUELLVANZ_SIM");
        UnsetEnv("QUELLVANZ_SIM_LOG");
    }

    void TearDown() override
    {
        Lib().USBClose();
        fs::remove_all(dir_);
    }

    // Sets QUELLVANZ_SIM = config (unsets it for nullptr) for the next install.
    static void UseConfig(const char* config)
    {
        if (config != nullptr)
            SetEnv("QUELLVANZ_SIM", config);
        else
            UnsetEnv("QUELLVANZ_SIM");
    }

    // Installs the library with QUELLVANZ_SIM = config.
    void Install(const char* config)
    {
        UseConfig(config);
        Lib().Install();
    }

    Values Read() const { return ::Read(Lib()); }

    fs::path ControlPath() const { return ControlFileIn(dir_); }
    void Send(const std::string& command) const { AppendLine(ControlPath(), command); }

    fs::path dir_;
};

// The simulator on the test's clock: each call at `now`, which only the
// test moves. It finds its configuration and control file as the library's
// does (same process, same file name).
class SimClockTest : public SimTest {
protected:
    void TearDown() override
    {
        simulator_.Close(now_);
        SimTest::TearDown();
    }

    void Install(const char* config)
    {
        UseConfig(config);
        simulator_.Install(now_);
    }

    Values Read() { return FromReadout(simulator_.Read(now_)); }
    Values ReadAfter(double seconds)
    {
        now_ += seconds;
        return Read();
    }
    // The first read that looks into the control file again.
    Values ReadAfterPoll() { return ReadAfter(sim::ControlFile::kPollSeconds); }

    void StartReference(double channel) { simulator_.StartReference(now_, channel); }

    // The values that `pick` took over `seconds` of reads 10 ms apart, each
    // run of equal values counted once.
    std::vector<double> Runs(const std::function<double(const Values&)>& pick, double seconds)
    {
        std::vector<double> runs;
        for (int i = 0; i * 0.01 < seconds; ++i) {
            const double value = pick(i == 0 ? Read() : ReadAfter(0.01));
            if (runs.empty() || runs.back() != value)
                runs.push_back(value);
        }
        return runs;
    }

    sim::Simulator simulator_;
    double now_ = 1000.0;
};

// ---------------------------------------------------------------------------
// Before install and after USBClose

TEST(SimFreshLoad, ReportsNothingConnectedOutsideInstallAndClose)
{
    // A private copy gives a library image that no other test has installed.
    const fs::path dir = velmorix_test::MakeTempDir("simfresh");
    fs::copy_file(SIM_LIBRARY_PATH, dir / "quellvanz.dll");
    SetEnv(kFolderVariable, dir.string());
    UnsetEnv("QUELLVANZ_SIM");
    UnsetEnv("QUELLVANZ_SIM_LOG");
    {
        Library lib((dir / "quellvanz.dll").string());
        const Values before = Read(lib);
        for (double value : before.v)
            EXPECT_EQ(value, 0.0);

        lib.Install();
        EXPECT_EQ(Read(lib).State(), 1.0);

        lib.USBClose();
        const Values after = Read(lib);
        EXPECT_EQ(after.State(), 0.0);
        EXPECT_EQ(after.Pid(), 0.0);
        EXPECT_FALSE(fs::exists(ControlFileIn(dir)));
        lib.library.close();
    }
    fs::remove_all(dir);
}

// ---------------------------------------------------------------------------
// Default device

TEST_F(SimTest, DefaultIsAConnectedM3WithEightSensibleMovingAxes)
{
    Install(nullptr);
    const Values first = Read();
    for (double value : first.v)
        ASSERT_FALSE(std::isnan(value)) << "a value was not written";
    EXPECT_EQ(first.State(), 1.0);
    EXPECT_EQ(first.Usb(), 209.0);
    EXPECT_EQ(first.Pid(), 62170.0);
    for (std::size_t s = 1; s <= kSlots; ++s) {
        EXPECT_EQ(first.Reference(s), 0.0) << "slot " << s;
        EXPECT_EQ(first.Error(s), 0.0) << "slot " << s;
    }
    // Slot 1 (0.001 mm per period by default) in the thousands: millimetres.
    EXPECT_GE(first.Reading(1), 500.0);
    EXPECT_LE(first.Reading(1), 10000.0);
    for (std::size_t s = 2; s <= 8; ++s)
        EXPECT_LT(std::fabs(first.Reading(s)), 200.0) << "slot " << s;

    // On the library's own clock, every axis moves.
    Values later;
    const auto allMoved = [&] {
        later = Read();
        for (std::size_t s = 1; s <= kSlots; ++s)
            if (later.Reading(s) == first.Reading(s))
                return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(allMoved));
    for (std::size_t s = 1; s <= kSlots; ++s)
        EXPECT_NE(later.Reading(s), first.Reading(s)) << "slot " << s << " does not move";
}

// ---------------------------------------------------------------------------
// Configuration

struct DeviceCase {
    const char* config;
    double state;
    double usb;
    double pid;
};

class SimConfigTest : public SimTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(SimConfigTest, SetsModelVersionAndConnection)
{
    const DeviceCase& c = GetParam();
    Install(c.config);
    const Values x = Read();
    EXPECT_EQ(x.State(), c.state);
    EXPECT_EQ(x.Usb(), c.usb);
    EXPECT_EQ(x.Pid(), c.pid);
}

INSTANTIATE_TEST_SUITE_P(
    Documented, SimConfigTest,
    ::testing::Values(DeviceCase{"", 1, 209, 62170}, DeviceCase{"pid=62166 usb=210", 1, 210, 62166},
                      DeviceCase{"pid=65282", 1, 209, 65282}, DeviceCase{"pid=M1;usb=109", 1, 109, 63623},
                      DeviceCase{"  pid=M4  ", 1, 209, 24577}, DeviceCase{"pid=M5 usb=0 conn=plugged", 1, 0, 62167},
                      DeviceCase{"conn=4", 4, 209, 62170},
                      // Not connected: nothing but the state is reported.
                      DeviceCase{"conn=unplugged pid=M2", 0, 0, 0}, DeviceCase{"conn=2", 2, 0, 0}));

TEST_F(SimTest, ErrorCodesPerSlotOrForAllApplyLeftToRight)
{
    struct Case {
        const char* config;
        std::array<double, kSlots> codes;
    };
    const Case cases[] = {
        {"err3=2 err7=7", {0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 0, 0}},
        {"err=5 err2=0", {5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"err12=1 err=3", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        Install(c.config);
        const Values x = Read();
        for (std::size_t s = 1; s <= kSlots; ++s)
            EXPECT_EQ(x.Error(s), c.codes[s - 1]) << c.config << ", slot " << s;
    }
}

TEST_F(SimClockTest, PeriodicErrorComesAndGoes)
{
    Install("err4=3@0.2/0.2");
    const auto codes = Runs([](const Values& x) { return x.Error(4); }, 1.5);
    EXPECT_EQ(codes, (std::vector<double>{0, 3, 0, 3, 0, 3, 0, 3}));
    EXPECT_EQ(Read().Error(5), 0.0);
}

TEST_F(SimClockTest, ConnectionCycleUnplugsAndPlugsAgain)
{
    Install("conn=cycle:0.2/0.2");
    const auto states = Runs([](const Values& x) { return x.State(); }, 1.5);
    EXPECT_EQ(states, (std::vector<double>{1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(SimTest, BadConfigurationFallsBackToDefaultsWithOneWarning)
{
    // clang-format off
    const char* bad[] = {
        "pid=abc",  "foo=1",          "err13=2",       "conn=cycle:1", "conn=cycle:0/1",
        "motion=fly", "speed=-1",     "usb=",          "pid",          "pid3=1",
        "err=2@1",  "ref=nan",        "usb=1e3",       "=5",
        // A good start does not count: all of it or none.
        "pid=62166 usb=300 motion=still err=2 bogus",
    };
    // clang-format on
    for (const char* config : bad) {
        StderrCapture capture;
        Install(config);
        Values x;
        for (int i = 0; i < 20; ++i)
            x = Read();
        EXPECT_EQ(capture.Lines(), 1) << config << ": " << capture.Text();
        EXPECT_NE(capture.Text().find("QUELLVANZ_SIM"), std::string::npos) << config;
        EXPECT_EQ(x.State(), 1.0) << config;
        EXPECT_EQ(x.Pid(), 62170.0) << config;
        EXPECT_EQ(x.Usb(), 209.0) << config;
        EXPECT_EQ(x.Error(1), 0.0) << config;
    }
}

// ---------------------------------------------------------------------------
// Motion

TEST_F(SimClockTest, StillHoldsReadingsAndEachMotionMoves)
{
    Install("motion=still");
    const Values held = Read();
    EXPECT_EQ(ReadAfter(0.1).v, held.v);

    for (const char* config : {"motion=still motion2=sine", "motion=still motion2=ramp",
                               "motion=still motion2=walk speed2=5", "speed=0 speed2=3"}) {
        Install(config);
        const Values first = Read();
        const Values later = ReadAfter(0.1);
        EXPECT_NE(later.Reading(2), first.Reading(2)) << config;
        EXPECT_LT(std::fabs(later.Reading(2)), 200.0) << config;
        EXPECT_EQ(later.Reading(3), first.Reading(3)) << config;
    }
}

// ---------------------------------------------------------------------------
// Reference search

TEST_F(SimClockTest, ReferenceSearchRunsZeroTwoSixteenOnItsChannelOnly)
{
    Install("ref=0.3");
    EXPECT_EQ(Read().Reference(3), 0.0);
    StartReference(3.0);
    const Values searching = Read();
    EXPECT_EQ(searching.Reference(3), 2.0);
    EXPECT_EQ(searching.Reference(2), 0.0);
    // The mark is found once the configured 0.3 s are over, not before.
    EXPECT_EQ(ReadAfter(0.29).Reference(3), 2.0);
    EXPECT_EQ(ReadAfter(0.02).Reference(3), 16.0);
    EXPECT_EQ(ReadAfter(5.0).Reference(3), 16.0);
    EXPECT_EQ(Read().Reference(4), 0.0);
}

TEST_F(SimTest, InstantReferenceSearchStillReportsTwoOnce)
{
    Install("ref=0");
    Read();
    Lib().Ref_punkt_anfahren(8.0);
    EXPECT_EQ(Read().Reference(8), 2.0);
    EXPECT_EQ(Read().Reference(8), 16.0);
}

TEST_F(SimTest, ReferenceRequestOutsideTheChannelsIsIgnored)
{
    Install("ref=0");
    Read();
    for (double channel :
         {0.0, -1.0, 2.5, 13.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        Lib().Ref_punkt_anfahren(channel);
    const Values x = Read();
    for (std::size_t s = 1; s <= kSlots; ++s)
        EXPECT_EQ(x.Reference(s), 0.0) << "slot " << s;
}

// ---------------------------------------------------------------------------
// Live control

TEST_F(SimTest, ControlFileIsPrivateAndGoesAwayWithUsbClose)
{
    Install(nullptr);
    ASSERT_TRUE(fs::is_regular_file(ControlPath()));
    EXPECT_FALSE(fs::is_symlink(ControlPath()));
    if (const auto access = velmorix_test::PosixAccessOf(ControlPath())) {
        EXPECT_EQ(access->mode, 0600u);
        EXPECT_TRUE(access->mine);
    }
    Lib().USBClose();
    EXPECT_FALSE(fs::exists(ControlPath()));
}

// On Linux /tmp/quellvanz-<uid>, a folder of the user's only; on Windows the
// user's temporary folder.
TEST_F(SimTest, WithoutItsFolderVariableControlFileGoesToTheFallbackFolder)
{
    UnsetEnv(kFolderVariable);
    fs::path folder;
    {
        const velmorix_test::FallbackControlFolder fallback(dir_ / "temp");
        folder = fallback.path();
        Install(nullptr);
    }
    if (const auto access = velmorix_test::PosixAccessOf(folder)) {
        EXPECT_EQ(access->mode, 0700u);
    }
    const fs::path file = ControlFileIn(folder);
    EXPECT_TRUE(fs::is_regular_file(file));
    Lib().USBClose();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SimTest, ControlOffMakesNoFile)
{
    Install("ctl=off");
    EXPECT_FALSE(fs::exists(ControlPath()));
}

TEST_F(SimClockTest, ControlCommandsTakeEffect)
{
    struct Case {
        const char* start;  // QUELLVANZ_SIM
        const char* command;
        std::function<bool(const Values&)> done;
    };
    const Case cases[] = {
        {"", "unplug", [](const Values& x) { return x.State() == 0.0; }},
        {"conn=unplugged", "plug", [](const Values& x) { return x.State() == 1.0; }},
        {"", "state 4", [](const Values& x) { return x.State() == 4.0; }},
        {"", "err 3 2", [](const Values& x) { return x.Error(3) == 2.0 && x.Error(2) == 0.0; }},
        {"", "err all 5", [](const Values& x) { return x.Error(1) == 5.0 && x.Error(12) == 5.0; }},
        {"err=5", "err 4 0", [](const Values& x) { return x.Error(4) == 0.0 && x.Error(5) == 5.0; }},
        {"", "pid 62166", [](const Values& x) { return x.Pid() == 62166.0; }},
        {"", "usb 210", [](const Values& x) { return x.Usb() == 210.0; }},
        {"", "pid=65282 usb=300", [](const Values& x) { return x.Pid() == 65282 && x.Usb() == 300; }},
    };
    for (const Case& c : cases) {
        Install(c.start);
        ASSERT_FALSE(c.done(Read())) << c.command << " holds before it was sent";
        Send(c.command);
        EXPECT_TRUE(c.done(ReadAfterPoll())) << c.command;
    }
}

TEST_F(SimClockTest, StopAndMoveCommandsControlOneAxis)
{
    Install("motion=still");
    const double start = Read().Reading(5);
    Send("move 5 walk");
    Send("speed 5 5");
    const Values moving = ReadAfterPoll();
    EXPECT_NE(moving.Reading(5), start);
    EXPECT_EQ(moving.Reading(4), Read().Reading(4));

    Send("stop 5");
    const Values stopped = ReadAfterPoll();
    EXPECT_EQ(ReadAfter(0.15).Reading(5), stopped.Reading(5));
}

TEST_F(SimClockTest, ReplugForgetsReferenceMarks)
{
    Install("ref=0");
    Read();
    StartReference(1.0);
    Read();
    ASSERT_EQ(Read().Reference(1), 16.0);
    Send("unplug");
    ASSERT_EQ(ReadAfterPoll().State(), 0.0);
    Send("plug");
    const Values back = ReadAfterPoll();
    ASSERT_EQ(back.State(), 1.0);
    EXPECT_EQ(back.Reference(1), 0.0);
}

TEST_F(SimClockTest, MalformedCommandsAreIgnoredWithOneLineEach)
{
    Install(nullptr);
    const std::vector<std::string> malformed = {
        "frobnicate", "err 3",      "err 13 2",      "err x 2",       "pid=abc",
        "state -1",   "move 2 fly", "usb 250 pid=1", "pid=1 bogus=2",
    };
    StderrCapture capture;
    for (const std::string& command : malformed)
        Send(command);
    Send("");  // an empty line is no command at all
    Send("usb 300");
    const Values x = ReadAfterPoll();
    EXPECT_EQ(x.Usb(), 300.0);
    EXPECT_EQ(capture.Lines(), static_cast<long>(malformed.size())) << capture.Text();
    EXPECT_EQ(x.State(), 1.0);
    EXPECT_EQ(x.Pid(), 62170.0);
    for (std::size_t s = 1; s <= kSlots; ++s)
        EXPECT_EQ(x.Error(s), 0.0);
}

TEST_F(SimClockTest, PartLineWaitsForItsEnd)
{
    Install(nullptr);
    std::ofstream(ControlPath(), std::ios::app) << "err 1 2\nunpl" << std::flush;
    const Values first = ReadAfterPoll();
    EXPECT_EQ(first.Error(1), 2.0);
    EXPECT_EQ(first.State(), 1.0);
    EXPECT_EQ(ReadAfterPoll().State(), 1.0);  // looked again: still a part line
    std::ofstream(ControlPath(), std::ios::app) << "ug\n";
    EXPECT_EQ(ReadAfterPoll().State(), 0.0);
}

TEST_F(SimClockTest, OverwrittenControlFileIsReadFromTheStart)
{
    Install(nullptr);
    Send("err 1 2");
    ASSERT_EQ(ReadAfterPoll().Error(1), 2.0);
    std::ofstream(ControlPath(), std::ios::trunc) << "usb 30\n";  // shorter than before
    const Values x = ReadAfterPoll();
    EXPECT_EQ(x.Usb(), 30.0);
    EXPECT_EQ(x.State(), 1.0);
}

// Runs scripts/simctl (scripts\\simctl.cmd on Windows) with `command`;
// returns its exit status.
int Simctl(const std::string& command) { return velmorix_test::RunScript(SIMCTL_SCRIPT, command); }

TEST_F(SimClockTest, SimctlWritesIntoTheRunningSimulatorsFile)
{
    // No simulator yet: no file, so nothing is written and simctl says so.
    EXPECT_NE(Simctl("unplug"), 0);
    EXPECT_FALSE(fs::exists(ControlPath()));

    Install(nullptr);
    ASSERT_EQ(Simctl("err 2 5"), 0);
    EXPECT_EQ(ReadAfterPoll().Error(2), 5.0);
    ASSERT_EQ(Simctl("\"pid=M2 usb=210\""), 0);
    const Values x = ReadAfterPoll();
    EXPECT_EQ(x.Usb(), 210.0);
    EXPECT_EQ(x.Pid(), 62166.0);
}

// Two programs with a simulator each: each has its own control file, simctl
// reaches both, and closing one leaves the other's file alone.
TEST_F(SimClockTest, TwoSimulatorsKeepTheirOwnControlFiles)
{
    const fs::path hostLog = dir_ / "host.log";
    const fs::path stop = dir_ / "stop";
    SetEnv("QUELLVANZ_SIM_LOG", hostLog.string());
    velmorix_test::ChildProcess host(SIM_HOST_PATH, {SIM_LIBRARY_PATH, stop.string()});
    UnsetEnv("QUELLVANZ_SIM_LOG");
    // However the test ends, the other program ends with it.
    struct Stop {
        fs::path file;
        ~Stop() { std::ofstream(file) << ""; }
    } const stopHost{stop};

    // The other simulator names its file in its log.
    const std::regex installLine(" install config=\"\" control=(.*)\n");
    std::smatch match;
    std::string hostText;
    ASSERT_TRUE(WaitUntil(
        [&] {
            hostText = FileText(hostLog);
            return std::regex_search(hostText, match, installLine);
        },
        10s))
        << hostText;
    const fs::path hostControl = match[1].str();
    EXPECT_TRUE(fs::is_regular_file(hostControl)) << hostControl;

    Install(nullptr);
    EXPECT_NE(fs::path(hostControl), ControlPath());
    EXPECT_TRUE(fs::is_regular_file(ControlPath()));
    EXPECT_TRUE(fs::is_regular_file(hostControl)) << "installing one simulator took the other's file";

    ASSERT_EQ(Simctl("usb 300"), 0);
    EXPECT_EQ(ReadAfterPoll().Usb(), 300.0);
    EXPECT_TRUE(WaitUntil([&] { return FileText(hostLog).find(" control usb 300") != std::string::npos; }))
        << FileText(hostLog);

    simulator_.Close(now_);
    EXPECT_FALSE(fs::exists(ControlPath()));
    EXPECT_TRUE(fs::is_regular_file(hostControl)) << "closing one simulator removed the other's file";

    std::ofstream(stop) << "";
    EXPECT_EQ(host.Wait(), 0);
    EXPECT_FALSE(fs::exists(hostControl));
}

// Something planted at the control path is never followed, emptied or read.
class PlantedControlTest : public SimClockTest {
protected:
    void ExpectRefused(const fs::path& commandsGoTo)
    {
        StderrCapture capture;
        Install(nullptr);
        EXPECT_EQ(capture.Lines(), 1) << capture.Text();
        AppendLine(commandsGoTo, "unplug");
        EXPECT_EQ(ReadAfterPoll().State(), 1.0);
        EXPECT_EQ(ReadAfterPoll().State(), 1.0);
    }
};

TEST_F(PlantedControlTest, SymbolicLinkIsRefused)
{
    const fs::path target = dir_ / "target";
    std::ofstream(target) << "keep me\n";
    fs::create_directories(ControlPath().parent_path());
    if (!velmorix_test::MakeSymbolicLink(ControlPath(), target))
        GTEST_SKIP() << "no symbolic links here";
    ExpectRefused(target);
    EXPECT_EQ(FileText(target), "keep me\nunplug\n");
    simulator_.Close(now_);
    EXPECT_TRUE(fs::is_symlink(ControlPath()));
}

TEST_F(PlantedControlTest, SecondNameOfAFileIsRefused)
{
    const fs::path other = dir_ / "other";
    std::ofstream(other) << "";
    fs::create_directories(ControlPath().parent_path());
    std::error_code error;
    fs::create_hard_link(other, ControlPath(), error);
    if (error)
        GTEST_SKIP() << "no hard links here: " << error.message();
    ExpectRefused(other);
}

TEST_F(PlantedControlTest, FileOfAnotherUserIsRefused)
{
    if (!velmorix_test::CanGiveFilesAway())
        GTEST_SKIP() << "only root can give a file to another user (POSIX)";
    std::ofstream(ControlPath()) << "";
    ASSERT_TRUE(velmorix_test::GiveAway(ControlPath()));
    ExpectRefused(ControlPath());
}

// A FIFO in the control file's place would keep a reader waiting for a
// writer for ever: install runs on a thread of its own here, and if it has
// not returned within the wait's bound, the test opens the FIFO for writing
// itself (which frees it) and fails.
TEST_F(PlantedControlTest, FifoNeitherBlocksNorCounts)
{
    if (!velmorix_test::kFifos)
        GTEST_SKIP() << "no FIFOs here (POSIX)";
    ASSERT_TRUE(velmorix_test::MakeFifo(ControlPath()));
    std::atomic<bool> installed{false};
    long warnings = -1;
    std::string text;
    std::thread installing([&] {
        StderrCapture capture;
        Install(nullptr);
        warnings = capture.Lines();
        text = capture.Text();
        installed = true;
    });
    const bool returned = WaitUntil([&] { return installed.load(); });
    if (!returned)
        velmorix_test::OpenFifoForWriting(ControlPath());
    installing.join();
    EXPECT_TRUE(returned) << "install waited for a writer of the FIFO";
    EXPECT_EQ(warnings, 1) << text;
    EXPECT_EQ(Read().State(), 1.0);
}

// A read never waits on the control file: not for a writer's lock, nor for
// the end of a line that the writer has begun, and the commands still take
// effect. Each round ends the line of the round before and begins the next,
// so the file always ends in a part line while the writer holds it locked.
// Each read runs on a thread of its own; one that has not returned within
// the wait's bound is freed (the lock let go, the line ended) and the test
// fails.
TEST_F(SimClockTest, ReadsNeverWaitOnAHeldControlFile)
{
    Install(nullptr);
    velmorix_test::HeldFile writer(ControlPath());
    ASSERT_TRUE(writer.Locked()) << "cannot lock " << ControlPath();
    const int versions[] = {210, 211, 300, 301, 212};
    int shown = 209;  // the default device's, until the first line ends
    for (std::size_t i = 0; i < std::size(versions); ++i) {
        ASSERT_TRUE(writer.Append((i == 0 ? "" : "\n") + ("usb " + std::to_string(versions[i]))));
        std::atomic<bool> returned{false};
        Values x;
        std::thread reading([&] {
            x = ReadAfterPoll();
            returned = true;
        });
        const bool inTime = WaitUntil([&] { return returned.load(); }, 10s);
        if (!inTime) {
            writer.Release();
            writer.Append("\n");
        }
        reading.join();
        ASSERT_TRUE(inTime) << "read " << i + 1 << " waited on the control file (locked by its writer, "
                            << "ending in a part line)";
        EXPECT_EQ(x.Usb(), shown) << "read " << i + 1;
        shown = versions[i];
    }
}

// ---------------------------------------------------------------------------
// Call log

// The host program's C locale is whatever it set: a Qt program sets the
// user's, and with a decimal comma printf writes "0,026". The log and the
// warnings must not follow it.
class SimLogTest : public SimTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        if (GetParam())
            UseDecimalCommaLocale();
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        UnsetEnv("LOCPATH");
        // The log stays open until the next install; Windows removes no
        // folder with an open file in it.
        UnsetEnv("QUELLVANZ_SIM_LOG");
        UnsetEnv("QUELLVANZ_SIM");
        Lib().Install();
        SimTest::TearDown();
    }

    void UseDecimalCommaLocale()
    {
        const bool set = velmorix_test::UseGermanCLocale(dir_);
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        if (!set || std::string(text) != "0,5")
            GTEST_SKIP() << "no locale with a decimal comma here";
    }
};

TEST_P(SimLogTest, LogHasALineForEachCallAndCountsReads)
{
    const fs::path log = dir_ / "calls.log";
    SetEnv("QUELLVANZ_SIM_LOG", log.string());
    Install("pid=M2");
    EXPECT_NE(FileText(log).find(" install config=\"pid=M2\""), std::string::npos)
        << "install line not on disk right away";
    for (int i = 0; i < 150; ++i)
        Read();
    Lib().Ref_punkt_anfahren(2.0);
    Lib().Ref_punkt_anfahren(2.5);
    Lib().USBClose();

    std::istringstream lines(FileText(log));
    std::vector<std::string> calls;
    const std::regex stamp("[0-9]+\\.[0-9]{3}");
    for (std::string line; std::getline(lines, line);) {
        // "<seconds> <entry point> ...": check and drop the time stamp.
        const auto blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        EXPECT_TRUE(std::regex_match(line.substr(0, blank), stamp)) << line;
        calls.push_back(line.substr(blank + 1));
    }
    const std::vector<std::string> expected = {
        "install config=\"pid=M2\" control=" + ControlPath().string(),
        "sensorwert 1 state=1",
        "sensorwert 100 state=1",
        "Ref_punkt_anfahren 2",
        "Ref_punkt_anfahren 2.5 ignored",
        "USBClose sensorwert=150",
    };
    EXPECT_EQ(calls, expected);
}

TEST_P(SimLogTest, WarningsWriteNumbersWithAPoint)
{
    StderrCapture capture;
    Install("ref=0.5 speed3=1000.5");
    EXPECT_NE(capture.Text().find("'1000.5' is not a number from 0 to 1000"), std::string::npos) << capture.Text();
}

INSTANTIATE_TEST_SUITE_P(Locale, SimLogTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "DecimalComma" : "Plain";
                         });

}  // namespace
