// The log of refused device libraries: one line per report, its folder made
// when missing, and never a failure of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/refusal_log.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class RefusalLog : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
    }

    fs::path temp = velmorix_test::MakeTempDir("refusal-log");
};

// A loader's text may carry line breaks (Windows' messages end in one); the
// log stays one line per report.
TEST_F(RefusalLog, MakesItsFolderAndKeepsEachReportOnOneLine)
{
    const fs::path log = temp / "missing" / "folders" / "velmorix-demo.log";
    app::AppendLogLine(log, "first\r\nreason");
    app::AppendLogLine(log, "second\n");
    EXPECT_EQ(LinesOf(log), (std::vector<std::string>{"first  reason", "second "}));
}

// Whatever stands in the log's way, the caller goes on (the function is
// noexcept: a throw would end the program).
TEST_F(RefusalLog, ALogThatCannotBeWrittenIsLeftAlone)
{
    const fs::path folderInTheWay = temp / "velmorix-demo.log";
    fs::create_directory(folderInTheWay);
    app::AppendLogLine(folderInTheWay, "reason");
    EXPECT_TRUE(fs::is_directory(folderInTheWay));

    const fs::path fileInTheWay = temp / "plain-file";
    std::ofstream(fileInTheWay) << "not a folder\n";
    app::AppendLogLine(fileInTheWay / "velmorix-demo" / "velmorix-demo.log", "reason");
    EXPECT_EQ(LinesOf(fileInTheWay), std::vector<std::string>{"not a folder"});
}

}  // namespace
