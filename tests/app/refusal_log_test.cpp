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

using velmorix_test::FileLines;

class RefusalLog : public ::testing::Test {
protected:
    velmorix_test::TempFolder folder{"refusal-log"};
    const fs::path& temp = folder.path();
};

// A loader's text may carry line breaks (Windows' messages end in one); the
// log stays one line per report.
TEST_F(RefusalLog, MakesItsFolderAndKeepsEachReportOnOneLine)
{
    const fs::path log = temp / "missing" / "folders" / "velmorix-demo.log";
    app::AppendLogLine(log, "first\r\nreason");
    app::AppendLogLine(log, "second\n");
    EXPECT_EQ(FileLines(log), (std::vector<std::string>{"first  reason", "second "}));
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
    EXPECT_EQ(FileLines(fileInTheWay), std::vector<std::string>{"not a folder"});
}

}  // namespace
