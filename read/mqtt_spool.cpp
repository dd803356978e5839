/*
 * Keeps batches in segment files until they are acknowledged, with a table in memory that mirrors
 * what lies on disk. open rebuilds that table through load and starts a fresh segment; append
 * writes to the last segment, nextWaiting reads frames back through a second file handle, and ack
 * marks them and drops a segment once nothing in it waits. The table stays sorted by first id,
 * which the binary searches rely on, and waiting_ and bytes_ have to change along with it. open
 * comes before append, since it sets the folder, the limits and the next id.
 */
#include "read/mqtt_spool.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "read/platform.h"

namespace reader::mqtt {

namespace {

constexpr char kMagic[4] = {'V', 'M', 'B', '1'};
constexpr std::size_t kHeaderBytes = 16;  // magic, length, id
constexpr std::size_t kTrailerBytes = 4;  // CRC-32
constexpr std::uint32_t kLargestPayload = 64u << 20;

// Appends the low `bytes` bytes of the value, lowest first, whatever the machine's own byte order:
// Put(out, 0x0102, 4) adds 02 01 00 00.
void Put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Undoes Put by starting at the highest byte. The input is unsigned so that a byte above 0x7F is
// not sign-extended into the result.
std::uint64_t Get(const unsigned char* in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

// Entry n is what eight bitwise steps of the reflected CRC-32 make of the byte n. For n = 128,
// seven steps only shift it down to 1 and the eighth gives 0xEDB88320.
std::array<std::uint32_t, 256> CrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

const std::array<std::uint32_t, 256> kCrcTable = CrcTable();

// The id is summed along with the payload, so an intact payload under a damaged id fails the check
// too.
std::uint32_t FrameCrc(std::uint64_t id, const char* payload, std::size_t size)
{
    std::string idBytes;
    Put(idBytes, id, 8);
    return Crc32(Crc32(0, idBytes.data(), idBytes.size()), payload, size);
}

struct FrameHeader {
    std::uint32_t length = 0;
    std::uint64_t id = 0;
};

// The header of the frame at the file's position; none at the end of the
// file or where no frame begins.
std::optional<FrameHeader> ReadHeader(std::FILE* f)
{
    unsigned char header[kHeaderBytes];
    if (std::fread(header, 1, sizeof header, f) != sizeof header || std::memcmp(header, kMagic, 4) != 0)
        return std::nullopt;
    FrameHeader h;
    h.length = static_cast<std::uint32_t>(Get(header + 4, 4));
    h.id = Get(header + 8, 8);
    // Refused here, before ReadPayload allocates the length, so that a damaged length field cannot
    // ask for gigabytes.
    if (h.length > kLargestPayload)
        return std::nullopt;
    return h;
}

// The payload and CRC after a header, checked; none when torn.
std::optional<std::string> ReadPayload(std::FILE* f, const FrameHeader& h)
{
    // The file must stand right behind the header, where ReadHeader leaves it.
    std::string payload(h.length, '\0');
    unsigned char crc[kTrailerBytes];
    if (std::fread(payload.data(), 1, payload.size(), f) != payload.size() ||
        std::fread(crc, 1, sizeof crc, f) != sizeof crc ||
        Get(crc, 4) != FrameCrc(h.id, payload.data(), payload.size()))
        return std::nullopt;
    return payload;
}

// long has 32 bits on Windows. That is enough, as a further frame joins a segment only while the
// whole stays within segmentLimit_, at most 4 MiB.
bool Seek(std::FILE* f, std::uint64_t offset) { return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0; }

// Fills the digits from the right and keeps the leading zeros, so names have one length and sort
// like their ids: 255 gives 00000000000000ff.
std::string HexName(std::uint64_t id)
{
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, id >>= 4)
        name[static_cast<std::size_t>(i)] = "0123456789abcdef"[id & 0xF];
    return name;
}

// Takes only names HexName could have made, so other .seg files are passed over. Sixteen hex
// digits fit 64 bits, so stoull cannot throw here.
std::optional<std::uint64_t> IdOfName(const std::string& stem)
{
    if (stem.size() != 16 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return std::stoull(stem, nullptr, 16);
}

// A batch's place in its segment's list of acknowledgements.
std::size_t Place(std::uint64_t id, std::uint64_t firstId) { return static_cast<std::size_t>(id - firstId); }

}  // namespace

// The inversion at the end is undone by the one at the start of a following call, so summing two
// pieces in turn gives the same as summing them joined. FrameCrc relies on this.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Goes through u8string because a path made from a plain std::string would be read in the system's
// narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path Utf8Path(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Both files are closed before the last segment may be deleted. One with batches still waiting
// stays for the next open.
Spool::~Spool()
{
    closeRead();
    if (write_ != nullptr) {
        std::fclose(write_);
        write_ = nullptr;
        // A segment of this run that holds nothing waiting need not stay.
        if (!segments_.empty() && segments_.back().ackedCount == segments_.back().count)
            remove(segments_.size() - 1);
    }
}

std::filesystem::path Spool::segmentPath(const Segment& s) const { return folder_ / (HexName(s.firstId) + ".seg"); }
std::filesystem::path Spool::ackPath(const Segment& s) const { return folder_ / (HexName(s.firstId) + ".ack"); }

bool Spool::open(const std::filesystem::path& folder, std::uint64_t limitBytes, std::string& why)
{
    folder_ = folder;
    limit_ = limitBytes;
    // An eighth of the limit, so that dropping the oldest segment gives up only a part of the
    // spool, but within 16 KiB and 4 MiB: a limit of 8 MiB gives segments of 1 MiB, one of 64 MiB
    // gives 4 MiB.
    segmentLimit_ = std::clamp<std::uint64_t>(limitBytes / 8, 16u << 10, 4u << 20);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        why = "cannot make the spool folder " + PathText(folder) + ": " +
              (error ? error.message() : std::string("not a folder"));
        return false;
    }
    std::vector<std::uint64_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".seg")
            continue;
        if (const auto id = IdOfName(PathText(entry.path().stem())))
            ids.push_back(*id);
    }
    if (error) {
        why = "cannot read the spool folder " + PathText(folder) + ": " + error.message();
        return false;
    }
    // The directory comes in no particular order, while find and keepToLimit need the oldest
    // segment first.
    std::sort(ids.begin(), ids.end());
    for (std::uint64_t id : ids) {
        Segment s;
        s.firstId = id;
        if (!load(s, why))
            return false;
        bytes_ += s.bytes;
        waiting_ += s.count - s.ackedCount;
        segments_.push_back(std::move(s));
        // This also clears away a segment without a single whole frame, as 0 of 0 batches wait in
        // it.
        if (segments_.back().ackedCount == segments_.back().count)
            remove(segments_.size() - 1);
        else
            nextId_ = std::max(nextId_, id + segments_.back().count);
    }
    // Fixed before this run adds anything, so ids below runStart_ belong to earlier runs.
    runStart_ = nextId_;
    rewind();
    keepToLimit();

    Segment fresh;
    fresh.firstId = nextId_;
    // "wb" empties an existing file, so the name must not be that of a segment still kept; nextId_
    // lies past all of their ids.
    write_ = OpenFile(PathText(segmentPath(fresh)), "wb");
    if (write_ == nullptr) {
        why = "cannot write to the spool folder " + PathText(folder) + ": " + std::strerror(errno);
        return false;
    }
    segments_.push_back(std::move(fresh));
    return true;
}

// Counts the whole frames of a segment, cuts off a torn one at its end, and
// marks what its .ack says the broker has.
bool Spool::load(Segment& s, std::string& why)
{
    const std::filesystem::path path = segmentPath(s);
    std::FILE* f = OpenFile(PathText(path), "rb");
    if (f == nullptr) {
        why = "cannot read the spool file " + PathText(path) + ": " + std::strerror(errno);
        return false;
    }
    // Stops at the first frame that is damaged or out of sequence, and all behind it is cut off
    // below. With ids 5, 6 and a torn 7, count ends at 2 and bytes at the end of frame 6.
    while (const auto h = ReadHeader(f)) {
        if (h->id != s.firstId + s.count || !ReadPayload(f, *h))
            break;
        ++s.count;
        s.bytes += kHeaderBytes + h->length + kTrailerBytes;
    }
    std::fclose(f);
    std::error_code error;
    // file_size returns its error value on failure, which differs from s.bytes; the test of
    // `error` after it then prevents the resize and leaves the error for the check below.
    if (std::filesystem::file_size(path, error) != s.bytes && !error)
        std::filesystem::resize_file(path, s.bytes, error);
    if (error) {
        why = "cannot cut the torn end of the spool file " + PathText(path) + ": " + error.message();
        return false;
    }
    s.acked.assign(static_cast<std::size_t>(s.count), false);
    if (std::FILE* a = OpenFile(PathText(ackPath(s)), "rb")) {
        unsigned char id[8];
        while (std::fread(id, 1, sizeof id, a) == sizeof id) {
            const std::uint64_t n = Get(id, 8);
            // Ids outside the segment and repeated ones are passed over, so ackedCount never
            // exceeds count.
            if (n >= s.firstId && n < s.firstId + s.count && !s.acked[Place(n, s.firstId)]) {
                s.acked[Place(n, s.firstId)] = true;
                ++s.ackedCount;
            }
        }
        std::fclose(a);
    }
    return true;
}

bool Spool::append(const std::string& payload, std::uint64_t& id, std::string& why)
{
    std::string frame(kMagic, sizeof kMagic);
    Put(frame, payload.size(), 4);
    Put(frame, nextId_, 8);
    frame += payload;
    Put(frame, FrameCrc(nextId_, payload.data(), payload.size()), 4);

    // A segment takes at least one batch, even one larger than segmentLimit_; otherwise such a
    // batch would never find room. write_ is null after a failed write or open, and then a new
    // segment is begun as well.
    if (write_ == nullptr || (segments_.back().count > 0 && segments_.back().bytes + frame.size() > segmentLimit_)) {
        if (write_ != nullptr)
            std::fclose(write_);
        Segment fresh;
        fresh.firstId = nextId_;
        const std::filesystem::path path = segmentPath(fresh);
        write_ = OpenFile(PathText(path), "wb");
        if (write_ == nullptr) {
            why = "cannot write to the spool file " + PathText(path) + ": " + std::strerror(errno);
            return false;
        }
        segments_.push_back(std::move(fresh));
    }
    Segment& s = segments_.back();
    // Flushed at once because nextWaiting reads the same file through another handle, and so that
    // the batch outlives a killed process.
    if (std::fwrite(frame.data(), 1, frame.size(), write_) != frame.size() || std::fflush(write_) != 0) {
        why = "cannot write to the spool file " + PathText(segmentPath(s)) + ": " + std::strerror(errno);
        // What may have reached the file lies beyond the segment's count and
        // is cut off at the next start; the next batch begins a new segment.
        std::fclose(write_);
        write_ = nullptr;
        return false;
    }
    // The table and nextId_ move only after the write has succeeded, so a failed batch uses up no
    // id and the ids stay without gaps.
    ++s.count;
    s.acked.push_back(false);
    s.bytes += frame.size();
    bytes_ += frame.size();
    ++waiting_;
    id = nextId_++;
    keepToLimit();
    return true;
}

// Drops whole segments from the oldest on. The last one always stays, since it may be open for
// writing, so bytes_ can remain above the limit.
void Spool::keepToLimit()
{
    while (bytes_ > limit_ && segments_.size() > 1) {
        const std::uint64_t lost = segments_.front().count - segments_.front().ackedCount;
        dropped_ += lost;
        waiting_ -= lost;
        remove(0);
    }
}

// Takes the last segment that begins at or before the id, then checks that it reaches that far.
// With segments of ids 1 to 10 and 11 to 15, id 12 is found in the second and id 16 nowhere.
Spool::Segment* Spool::find(std::uint64_t id, std::size_t* index)
{
    auto it = std::upper_bound(segments_.begin(), segments_.end(), id,
                               [](std::uint64_t n, const Segment& s) { return n < s.firstId; });
    if (it == segments_.begin())
        return nullptr;
    --it;
    if (id >= it->firstId + it->count)
        return nullptr;
    if (index)
        *index = static_cast<std::size_t>(it - segments_.begin());
    return &*it;
}

void Spool::ack(std::uint64_t id)
{
    std::size_t index = 0;
    Segment* s = find(id, &index);
    if (s == nullptr || s->acked[Place(id, s->firstId)])
        return;
    s->acked[Place(id, s->firstId)] = true;
    ++s->ackedCount;
    --waiting_;
    // The segment being written stays even when all in it is acknowledged, because more batches
    // will follow into it.
    const bool writing = write_ != nullptr && index + 1 == segments_.size();
    if (s->ackedCount == s->count && !writing) {
        remove(index);
        return;
    }
    // Should this write fail, the batch goes once more after a restart; the
    // collector keeps one copy.
    if (std::FILE* a = OpenFile(PathText(ackPath(*s)), "ab")) {
        std::string bytes;
        Put(bytes, id, 8);
        std::fwrite(bytes.data(), 1, bytes.size(), a);
        std::fclose(a);
    }
}

// Leaves waiting_ alone: the caller has already taken off whatever still waited here. The
// reference s is dead after the erase, so bytes_ is reduced before it.
void Spool::remove(std::size_t index)
{
    const Segment& s = segments_[index];
    if (read_ != nullptr && readSegment_ == s.firstId)
        closeRead();
    std::error_code error;
    std::filesystem::remove(segmentPath(s), error);
    std::filesystem::remove(ackPath(s), error);
    bytes_ -= s.bytes;
    segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Keeps readId_, from which nextWaiting finds the place again when it reopens a file.
void Spool::closeRead()
{
    if (read_ != nullptr)
        std::fclose(read_);
    read_ = nullptr;
}

void Spool::rewind()
{
    readId_ = segments_.empty() ? nextId_ : segments_.front().firstId;
    readOffset_ = 0;
    closeRead();
}

std::optional<SpooledBatch> Spool::nextWaiting(const std::function<bool(std::uint64_t)>& skip)
{
    // Each further round has moved readId_ forward, so the loop ends at a batch, at the end of the
    // segments or at a file that does not open.
    for (;;) {
        Segment* s = find(readId_);
        if (s == nullptr) {
            // Past a segment's end (or one that has gone): on at the next.
            const auto next = std::upper_bound(segments_.begin(), segments_.end(), readId_,
                                               [](std::uint64_t n, const Segment& g) { return n < g.firstId; });
            if (next == segments_.end())
                return std::nullopt;
            readId_ = next->firstId;
            continue;
        }
        if (read_ == nullptr || readSegment_ != s->firstId) {
            closeRead();
            read_ = OpenFile(PathText(segmentPath(*s)), "rb");
            if (read_ == nullptr)
                return std::nullopt;  // tried again at the next call
            readSegment_ = s->firstId;
            // Where the frame of readId_ begins: past the ones before it.
            readOffset_ = 0;
            // Frames differ in length and there is no index, so the headers are walked from the
            // start of the file. This is needed only after opening it; from then on readOffset_
            // moves along with readId_.
            for (std::uint64_t n = s->firstId; n < readId_; ++n) {
                const auto h = Seek(read_, readOffset_) ? ReadHeader(read_) : std::nullopt;
                if (!h)
                    break;
                readOffset_ += kHeaderBytes + h->length + kTrailerBytes;
            }
        }
        const auto h = Seek(read_, readOffset_) ? ReadHeader(read_) : std::nullopt;
        if (!h || h->id != readId_) {
            readId_ = s->firstId + s->count;  // unreadable: the rest of this segment is lost to us
            continue;
        }
        const std::uint64_t id = readId_;
        const std::uint64_t frame = kHeaderBytes + h->length + kTrailerBytes;
        // Only the header has been read so far, so passing over a batch costs no payload read.
        if (s->acked[Place(id, s->firstId)] || skip(id)) {
            readOffset_ += frame;
            ++readId_;
            continue;
        }
        auto payload = ReadPayload(read_, *h);
        readOffset_ += frame;
        ++readId_;
        // A payload that fails its check is passed over and the search goes on with the next
        // frame, as the position has already moved.
        if (payload)
            return SpooledBatch{id, std::move(*payload)};
    }
}

}  // namespace reader::mqtt
