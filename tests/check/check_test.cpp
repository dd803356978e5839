// quellvanz-check run as a library author runs it: the built tool, on the
// simulator and on libraries with one fault each, judged by what it prints
// and by its exit status.

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct CheckRun {
    int exitStatus = -1;
    std::string out;
};

void SetEnvironment(const char* name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());  // an empty value removes the variable
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

#ifdef _WIN32
constexpr const char* kQuietErrors = " 2>NUL";
// An access violation ends the process with its exception code.
constexpr const char* kCrash = "exception 0xC0000005 (access violation)";
// The library imports from a library that is not there: said so, since the
// file itself is there.
constexpr const char* kUnloadable = "\\unloadable\\quellvanz.dll\" braucht, fehlt (Fehler 126)";
#ifndef _WIN64
// The 32-bit programs run here under wine through qemu-i386, which reports
// an access violation as an illegal instruction: there this names the crash
// as well.
constexpr const char* kCrashUnderQemu = "exception 0xC000001D (illegal instruction)";
#endif
#else
constexpr const char* kQuietErrors = " 2>/dev/null";
constexpr const char* kCrash = "signal 11 (Segmentation fault)";
constexpr const char* kUnloadable = "undefined symbol: quellvanz_dependency_that_is_not_there";
#endif

CheckRun RunCheckOnce(const std::string& arguments)
{
    // A crash must reach the tool as the signal it is, also in a build with
    // AddressSanitizer, which would otherwise catch it first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    SetEnvironment("ASAN_OPTIONS", std::string(asan ? asan : "") + ":handle_segv=0");
    const std::string command = std::string("\"") + CHECK_TOOL + "\" " + arguments + kQuietErrors;
    CheckRun run;
#ifdef _WIN32
    // cmd.exe drops the first and the last quote of the whole line.
    FILE* pipe = _popen(("\"" + command + "\"").c_str(), "r");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
#ifdef _WIN32
    run.exitStatus = _pclose(pipe);
#else
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return run;
}

CheckRun RunCheck(const std::string& arguments)
{
    CheckRun run = RunCheckOnce(arguments);
#ifdef _WIN32
    // 9009 is cmd.exe's own "not recognized": the tool never started. Under
    // wine a freshly made prefix has let cmd.exe miss an existing program
    // now and then while many tests start at once; one more try tells that
    // apart from a tool that is really missing, which fails again.
    if (run.exitStatus == 9009)
        run = RunCheckOnce(arguments);
#endif
    return run;
}

std::string Library(const std::string& fault)
{
    return std::string("\"") + CHECK_LIBRARIES + "/" + fault + "/quellvanz.dll\"";
}

struct Row {
    std::string verdict;
    std::string figure;
};

// The check that has nothing to watch on this platform, and says so.
constexpr const char* kMessagesTitle = "dispatches no window messages";
#ifdef _WIN32
constexpr bool kMessagesApply = true;
#else
constexpr bool kMessagesApply = false;
#endif

// How long a call takes also depends on how busy the machine is: a test
// holds the duration to its limit only for the library that is slow on
// purpose, and gives the others' durations no verdict.
bool MayPass(const std::string& title, const Row& row)
{
    return row.verdict == "pass" || row.verdict == "skip" || title == "call duration";
}

// The table as a reader reads it: each row is the check's title, two or more
// blanks, the verdict, blanks, the figure; the rows stand between the column
// heads and the blank line before the result.
std::map<std::string, Row> TableRows(const std::string& table)
{
    std::map<std::string, Row> rows;
    std::istringstream in(table);
    std::string line;
    bool inRows = false;
    while (std::getline(in, line)) {
        if (line.rfind("check ", 0) == 0) {
            inRows = true;
        } else if (inRows && line.empty()) {
            break;
        } else if (inRows) {
            const std::size_t titleEnd = line.find("  ");
            const std::size_t verdict = line.find_first_not_of(' ', titleEnd);
            const std::size_t verdictEnd = line.find(' ', verdict);
            const std::size_t figure = line.find_first_not_of(' ', verdictEnd);
            rows[line.substr(0, titleEnd)] = {line.substr(verdict, verdictEnd - verdict),
                                              figure == std::string::npos ? "" : line.substr(figure)};
        }
    }
    return rows;
}

TEST(QuellvanzCheck, SimulatorFoundAsTheProgramFindsItPassesEveryCheck)
{
    SetEnvironment("QUELLVANZ_SIM", "ref=0.2 ctl=off");
    SetEnvironment("LD_LIBRARY_PATH", "");

    const CheckRun run = RunCheck("--calls 50 --reference 2");

    const std::string named = run.out.substr(0, run.out.find('\n')).substr(std::string("quellvanz-check: ").size());
    EXPECT_TRUE(std::filesystem::equivalent(named, SIM_LIBRARY)) << named;
    const std::map<std::string, Row> rows = TableRows(run.out);
    EXPECT_EQ(rows.size(), 22u) << run.out;
    bool allPassed = true;
    for (const auto& [title, row] : rows) {
        const bool skipped = row.verdict == "skip";
        EXPECT_TRUE(MayPass(title, row) && (!skipped || (title == kMessagesTitle && !kMessagesApply)))
            << title << ": " << row.figure;
        allPassed = allPassed && (row.verdict == "pass" || skipped);
    }
    EXPECT_EQ(run.exitStatus, allPassed ? 0 : 1) << run.out;
    EXPECT_EQ(rows.at("header line").figure, "\"Velmorix M3: USB Version 2.09 PID F2DA\"");
    // The calls are made with the program's control words, whatever the
    // process started with.
    EXPECT_NE(rows.at("floating-point environment").figure.find("(x87 control word 0x037F, MXCSR 0x1F80)"),
              std::string::npos)
        << rows.at("floating-point environment").figure;
    EXPECT_NE(rows.at("reference search of channel 2").figure.find("\"Ref2 anfahren\""), std::string::npos);
}

struct Fault {
    const char* name;     // the library's folder
    const char* options;  // besides --calls
    int exitStatus;
    // The rows that must not pass: title, verdict and a part of the figure
    // that names the fault. Every other row passes or is skipped.
    std::map<std::string, Row> named;
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

// Whether a row's figure holds the part that names the fault.
bool NamesFault(const std::string& figure, const std::string& expected)
{
    if (figure.find(expected) != std::string::npos)
        return true;
#if defined(_WIN32) && !defined(_WIN64)
    const std::size_t crash = expected.find(kCrash);
    if (crash != std::string::npos) {
        const std::string underQemu = std::string(expected).replace(crash, std::string(kCrash).size(), kCrashUnderQemu);
        return figure.find(underQemu) != std::string::npos;
    }
#endif
    return false;
}

class FaultyLibrary : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultyLibrary, IsCaughtAndNamed)
{
    const Fault& fault = GetParam();

    const CheckRun run = RunCheck(std::string("--calls 20 ") + fault.options + " " + Library(fault.name));

    const std::map<std::string, Row> rows = TableRows(run.out);
    // A busy machine may fail the durations of a library that is not slow
    // on purpose (under wine every window-message call goes through the
    // wineserver), and with them the run.
    const bool slowHere = rows.count("call duration") == 1 && rows.at("call duration").verdict == "fail";
    EXPECT_EQ(run.exitStatus, fault.exitStatus == 0 && slowHere ? 1 : fault.exitStatus) << run.out;
    for (const auto& [title, expected] : fault.named) {
        ASSERT_EQ(rows.count(title), 1u) << title << "\n" << run.out;
        EXPECT_EQ(rows.at(title).verdict, expected.verdict) << title << "\n" << run.out;
        EXPECT_TRUE(NamesFault(rows.at(title).figure, expected.figure)) << title << ": " << rows.at(title).figure;
    }
    for (const auto& [title, row] : rows) {
        if (fault.named.count(title) == 0) {
            EXPECT_TRUE(MayPass(title, row)) << title << ": " << row.figure;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, FaultyLibrary,
    ::testing::Values(
        Fault{"missing_entry", "", 1,
              {{"entry point Ref_punkt_anfahren", {"fail", "missing"}},
               {"install returns", {"skip", "an entry point is missing"}}}},
        Fault{"unwritten", "", 1, {{"writes all 40 references", {"fail", "F5 in 20 of 20 calls (first: call 1)"}}}},
        Fault{"slow", "", 1, {{"call duration", {"fail", "p99 above 1 ms"}}}},
        Fault{"fp_control", "", 0,
              {{"floating-point environment",
                {"warn", "x87 control word 0x037F → 0x027F (precision 64 bits → 53 bits)"}}}},
        Fault{"nan_code", "", 1, {{"codes F1-F12 are whole numbers", {"fail", "F3: NaN in 20 of 20 calls"}}}},
        Fault{"unloadable", "", 2,
              {{"library loads", {"fail", kUnloadable}}}},
        Fault{"crash", "", 1,
              {{"sensorwert returns", {"fail", std::string("call 3 ended the process: ") + kCrash}},
               {"process ends normally", {"fail", kCrash}}}},
        Fault{"hang", "--timeout 1", 1,
              {{"sensorwert returns", {"fail", "call 3 did not return within 1 s"}},
               {"process ends normally", {"fail", "during sensorwert call 3"}}}},
        // How many of the writes land in the pause depends on the machine's
        // load; each pause catches one unless the writer is 5 ms late.
        Fault{"late_writer", "", 1, {{"writes only during the call", {"fail", "written after the call had returned, when the program already reads them: P1 after "}}}},
        Fault{"pumping", "", 0,
              {{kMessagesTitle, kMessagesApply ? Row{"warn", "dispatched by sensorwert in 20 of 20 calls (first: call 1)"}
                                               : Row{"skip", "not applicable: window messages are Windows only"}}}}),
    [](const ::testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });
// clang-format on

// The late writer's figure names the two references it wrote, and no other.
TEST(QuellvanzCheck, LateWritesAreNamedByTheirReferences)
{
    const CheckRun run = RunCheck("--calls 20 " + Library("late_writer"));

    const std::string figure = TableRows(run.out)["writes only during the call"].figure;
    const std::string lead = "written after the call had returned, when the program already reads them: ";
    ASSERT_EQ(figure.rfind(lead, 0), 0u) << run.out;
    // "P1 after 20 calls (first: sensorwert call 1); Reserve after ..."
    std::vector<std::string> named;
    for (std::size_t at = lead.size(); at < figure.size();) {
        named.push_back(figure.substr(at, figure.find(' ', at) - at));
        const std::size_t next = figure.find("; ", at);
        at = next == std::string::npos ? figure.size() : next + 2;
    }
    EXPECT_EQ(named, (std::vector<std::string>{"P1", "Reserve"})) << figure;
    EXPECT_NE(figure.find("(first: sensorwert call "), std::string::npos) << figure;
}

TEST(QuellvanzCheck, RecorderWritesOnlyDuringItsCallsAndDispatchesNothing)
{
    const CheckRun run = RunCheck("--calls 20 " + Library("recorder"));

    const std::map<std::string, Row> rows = TableRows(run.out);
    ASSERT_EQ(rows.count("writes only during the call"), 1u) << run.out;
    EXPECT_EQ(rows.at("writes only during the call").verdict, "pass") << run.out;
    ASSERT_EQ(rows.count(kMessagesTitle), 1u) << run.out;
    EXPECT_EQ(rows.at(kMessagesTitle).verdict, kMessagesApply ? "pass" : "skip") << run.out;
}

TEST(QuellvanzCheck, JsonCarriesTheTableVerdicts)
{
    const CheckRun table = RunCheck("--calls 10 " + Library("nan_code"));
    const CheckRun json = RunCheck("--json --calls 10 " + Library("nan_code"));

    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(json.exitStatus, table.exitStatus);
    EXPECT_EQ(parsed.at("exit_status"), json.exitStatus);
    EXPECT_EQ(parsed.at("result"), "fail");
    std::map<std::string, std::string> fromJson;
    for (const nlohmann::json& check : parsed.at("checks"))
        fromJson[check.at("title")] = check.at("verdict");
    std::map<std::string, std::string> fromTable;
    for (const auto& [title, row] : TableRows(table.out))
        fromTable[title] = row.verdict;
    EXPECT_EQ(fromJson, fromTable);
    EXPECT_EQ(fromJson.at("codes F1-F12 are whole numbers"), "fail");
}

}  // namespace
