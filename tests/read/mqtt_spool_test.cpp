// The publisher's spool on disk: what a run leaves is there for the next,
// acknowledged batches are not sent again, a torn frame is cut off, and the
// size limit drops the oldest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "read/mqtt_spool.h"

namespace {

namespace fs = std::filesystem;
using reader::mqtt::Spool;

class SpoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("mqtt_spool_test_" + std::to_string(random()));
    }
    void TearDown() override { fs::remove_all(folder_); }

    void open(Spool& spool, std::uint64_t limit = 1u << 30)
    {
        std::string why;
        ASSERT_TRUE(spool.open(folder_, limit, why)) << why;
    }

    static std::uint64_t append(Spool& spool, const std::string& payload)
    {
        std::uint64_t id = 0;
        std::string why;
        EXPECT_TRUE(spool.append(payload, id, why)) << why;
        return id;
    }

    // Every batch the spool would send now, oldest first.
    static std::vector<std::string> waiting(Spool& spool)
    {
        std::vector<std::string> out;
        spool.rewind();
        while (auto b = spool.nextWaiting([](std::uint64_t) { return false; }))
            out.push_back(b->payload);
        return out;
    }

    std::vector<fs::path> files(const std::string& extension) const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.path().extension() == extension)
                out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path folder_;
};

TEST_F(SpoolTest, KeepsWhatIsNotAcknowledgedForTheNextRunInOrder)
{
    std::uint64_t second = 0;
    {
        Spool spool;
        open(spool);
        append(spool, "one");
        second = append(spool, "two");
        append(spool, std::string("three\0bytes", 11));
        spool.ack(second);
        EXPECT_EQ(spool.waiting(), 2u);
    }
    Spool again;
    open(again);
    EXPECT_EQ(again.waiting(), 2u);
    EXPECT_EQ(waiting(again), (std::vector<std::string>{"one", std::string("three\0bytes", 11)}));
    EXPECT_LT(second, again.firstIdOfThisRun());  // the new run's ids follow the earlier run's
    const std::uint64_t four = append(again, "four");
    EXPECT_EQ(four, again.firstIdOfThisRun());
    EXPECT_EQ(waiting(again).back(), "four");
}

TEST_F(SpoolTest, SkipsWhatIsInFlightUntilRewound)
{
    Spool spool;
    open(spool);
    const std::uint64_t a = append(spool, "a");
    append(spool, "b");
    const auto first = spool.nextWaiting([a](std::uint64_t id) { return id == a; });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload, "b");
    EXPECT_FALSE(spool.nextWaiting([](std::uint64_t) { return false; }));  // nothing new since
    append(spool, "c");
    EXPECT_EQ(spool.nextWaiting([](std::uint64_t) { return false; })->payload, "c");
    EXPECT_EQ(waiting(spool), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SpoolTest, FullyAcknowledgedSegmentsGoAndAnEmptySpoolLeavesNothing)
{
    {
        Spool spool;
        open(spool, 128u << 10);  // segments of 16 KiB
        const std::string batch(6000, 'x');
        std::vector<std::uint64_t> ids;
        for (int i = 0; i < 20; ++i)
            ids.push_back(append(spool, batch));
        EXPECT_GT(files(".seg").size(), 3u);
        for (std::uint64_t id : ids)
            spool.ack(id);
        EXPECT_EQ(spool.waiting(), 0u);
        EXPECT_EQ(files(".seg").size(), 1u);  // the one still being written
    }
    EXPECT_TRUE(files(".seg").empty());
    EXPECT_TRUE(files(".ack").empty());
}

TEST_F(SpoolTest, TornEndsAreCutOff)
{
    // A frame cut short by a kill, a frame whose CRC is wrong, and an
    // acknowledgement cut short: the whole frames before stay, the torn ones
    // go, the torn acknowledgement counts for nothing.
    struct Case {
        const char* what;
        int cutFrameBytes;  // bytes off the end of the segment
        bool flipLastByte;  // the last frame's CRC made wrong
        int cutAckBytes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"short frame", 3, false, 0, {"two", "three"}},
        {"header only", 7, false, 0, {"two", "three"}},
        {"bad CRC", 0, true, 0, {"two", "three"}},
        {"torn acknowledgement", 0, false, 1, {"one", "two", "three", "four"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        {
            Spool spool;
            open(spool);
            const std::uint64_t one = append(spool, "one");
            append(spool, "two");
            append(spool, "three");
            append(spool, "four");
            spool.ack(one);
        }
        const fs::path seg = files(".seg").at(0);
        const fs::path ack = files(".ack").at(0);
        if (c.cutFrameBytes)
            fs::resize_file(seg, fs::file_size(seg) - c.cutFrameBytes);
        if (c.flipLastByte) {
            std::fstream f(seg, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(-1, std::ios::end);
            const char last = static_cast<char>(f.get());
            f.seekp(-1, std::ios::end);
            f.put(static_cast<char>(last ^ 0x5A));
        }
        if (c.cutAckBytes)
            fs::resize_file(ack, fs::file_size(ack) - c.cutAckBytes);
        Spool again;
        open(again);
        EXPECT_EQ(waiting(again), c.expected);
        // What follows is whole again: a new batch reads back after a reopen.
        append(again, "five");
        EXPECT_EQ(waiting(again).back(), "five");
    }
}

TEST_F(SpoolTest, PastTheLimitTheOldestGoCounted)
{
    Spool spool;
    const std::uint64_t limit = 128u << 10;
    open(spool, limit);
    const std::string batch(5000, 'y');
    std::uint64_t first = 0;
    for (int i = 0; i < 100; ++i) {
        const std::uint64_t id = append(spool, batch + std::to_string(i));
        if (i == 0)
            first = id;
    }
    EXPECT_LE(spool.bytes(), limit);
    EXPECT_GT(spool.dropped(), 0u);
    EXPECT_EQ(spool.dropped() + spool.waiting(), 100u);  // each batch either waits or is counted
    const auto kept = waiting(spool);
    ASSERT_EQ(kept.size(), spool.waiting());
    EXPECT_EQ(kept.front(), batch + std::to_string(100 - kept.size()));  // the newest, in order
    EXPECT_EQ(kept.back(), batch + "99");
    spool.ack(first);  // an acknowledgement of a dropped batch changes nothing
    EXPECT_EQ(spool.dropped() + spool.waiting(), 100u);
}

TEST_F(SpoolTest, AFolderThatCannotBeMadeSaysWhy)
{
    fs::create_directories(folder_);
    std::ofstream(folder_ / "file") << "x";
    Spool spool;
    std::string why;
    EXPECT_FALSE(spool.open(folder_ / "file" / "spool", 1u << 20, why));
    EXPECT_NE(why.find("cannot make the spool folder"), std::string::npos) << why;
}

}  // namespace
