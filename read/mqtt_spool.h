// The MQTT publisher's spool: every batch of ticks is written here before it
// is published, and leaves only once the broker has acknowledged it, so that
// neither a broker outage nor a killed reader loses a tick.
//
// On disk, in a folder of the station's own:
//   <first id, 16 hex digits>.seg  append-only segment of framed batches:
//       "VMB1" | payload length (u32 LE) | batch id (u64 LE) | payload | CRC-32 (u32 LE)
//       of the id's eight bytes and the payload. The ids in a segment follow
//       each other from the one in its name.
//   <first id>.ack  the ids of the segment's batches the broker has
//       acknowledged, eight bytes (u64 LE) each, in the order they came.
// A segment and its .ack go once all its batches are acknowledged. A frame
// that a killed writer left torn (short, or its CRC wrong) ends its segment
// and is cut off when the spool is opened again; a torn last id of an .ack
// (fewer than eight bytes) is ignored, so that batch is sent once more.
// Past the size limit the oldest segments go, and their batches not yet
// acknowledged are counted as dropped.
//
// Not safe for several threads: the publisher holds a lock around it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reader::mqtt {

struct SpooledBatch {
    std::uint64_t id = 0;
    std::string payload;
};

class Spool {
public:
    Spool() = default;
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Makes the folder if need be and takes up what an earlier run left there.
    // False with the reason in `why`.
    bool open(const std::filesystem::path& folder, std::uint64_t limitBytes, std::string& why);
    // Writes a batch at the end (flushed to the system before it returns) and
    // gives its id. False with the reason when the write failed.
    bool append(const std::string& payload, std::uint64_t& id, std::string& why);
    // The broker has this batch; unknown or dropped ids are passed over.
    void ack(std::uint64_t id);
    // The oldest batch at or after the read position that is neither
    // acknowledged nor `skip`ped, read from disk; the position moves past it.
    std::optional<SpooledBatch> nextWaiting(const std::function<bool(std::uint64_t)>& skip);
    // Back to the oldest batch (after a lost connection: what was in flight
    // goes again).
    void rewind();
    // The id the read position has reached: every batch before it has been
    // handed out by nextWaiting or acknowledged since the last rewind.
    std::uint64_t position() const { return readId_; }
    // The first id of this run; the ones below came from earlier runs.
    std::uint64_t firstIdOfThisRun() const { return runStart_; }
    std::uint64_t waiting() const { return waiting_; }
    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t bytes() const { return bytes_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Segment {
        std::uint64_t firstId = 0;
        std::uint64_t count = 0;
        std::uint64_t bytes = 0;
        std::vector<bool> acked;
        std::uint64_t ackedCount = 0;
    };

    std::filesystem::path segmentPath(const Segment& s) const;
    std::filesystem::path ackPath(const Segment& s) const;
    bool load(Segment& s, std::string& why);
    void remove(std::size_t index);
    void closeRead();
    void keepToLimit();
    Segment* find(std::uint64_t id, std::size_t* index = nullptr);

    std::filesystem::path folder_;
    std::uint64_t limit_ = 0;
    std::uint64_t segmentLimit_ = 0;
    std::deque<Segment> segments_;
    std::FILE* write_ = nullptr;  // the last segment's, while this run writes it
    std::uint64_t nextId_ = 1;
    std::uint64_t runStart_ = 1;
    std::uint64_t waiting_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t bytes_ = 0;
    // The read position: the next id to look at, and where its frame begins
    // in the file open for reading.
    std::uint64_t readId_ = 1;
    std::uint64_t readOffset_ = 0;
    std::FILE* read_ = nullptr;
    std::uint64_t readSegment_ = 0;  // firstId of the segment read_ is open on
};

// CRC-32 (IEEE 802.3, as zlib's crc32) of `size` bytes, continuing `crc`.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

// A folder path from a UTF-8 text, and back.
std::filesystem::path Utf8Path(const std::string& text);
std::string PathText(const std::filesystem::path& path);

}  // namespace reader::mqtt
