// The reader: one block at a time from a buffered file. A frame that does not
// check, or a block whose stream does not, is named and passed over to the
// next magic whose frame checks; a block that the file's end cuts off ends
// the file.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <zlib.h>

#include "session/format.h"
#include "session/session.h"

namespace session {

namespace {

// The file, read forward through a window of bytes.
class Source {
public:
    explicit Source(std::FILE* f) : f_(f) {}
    ~Source() { std::fclose(f_); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // At least n bytes from here on in the window; false when the file has fewer.
    bool Ensure(std::size_t n)
    {
        while (end_ - begin_ < n) {
            if (begin_ > 0) {
                std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
                offset_ += begin_;
                end_ -= begin_;
                begin_ = 0;
            }
            if (buffer_.size() < std::max<std::size_t>(n, kChunk))
                buffer_.resize(std::max<std::size_t>(n, kChunk));
            const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, f_);
            if (got == 0)
                return false;
            end_ += got;
        }
        return true;
    }
    std::size_t Available() const { return end_ - begin_; }
    const std::uint8_t* Data() const { return buffer_.data() + begin_; }
    void Skip(std::size_t n) { begin_ += n; }
    std::uint64_t Offset() const { return offset_ + begin_; }
    bool Error() const { return std::ferror(f_) != 0; }

private:
    static constexpr std::size_t kChunk = 1u << 16;
    std::FILE* f_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::uint64_t offset_ = 0;  // of buffer_[0] in the file
};

}  // namespace

struct Reader::State {
    explicit State(std::FILE* f) : source(f) {}
    Source source;
    Header header;
    std::vector<Damaged> damaged;
    std::uint64_t blocks = 0;
    bool ended = false;
    // The records of the block being read.
    format::Kind kind = format::Kind::calls;
    std::vector<std::uint8_t> records;
    std::size_t at = 0;
    std::uint64_t blockOffset = 0;
    format::Bases bases;

    bool NextBlock();
    // Passes over bytes that hold no block, from the one after `from` to the
    // next magic (or the file's end), and names them.
    void Resync(std::uint64_t from, const std::string& why);
    void End(std::uint64_t from, const std::string& why)
    {
        damaged.push_back({from, why});
        ended = true;
    }
};

void Reader::State::Resync(std::uint64_t from, const std::string& why)
{
    source.Skip(1);
    for (;;) {
        if (!source.Ensure(format::kMagic.size())) {
            source.Skip(source.Available());
            damaged.push_back({from, why + "; nothing readable after it to the end of the file"});
            return;
        }
        const std::uint8_t* data = source.Data();
        const std::uint8_t* hit =
            std::search(data, data + source.Available(), format::kMagic.begin(), format::kMagic.end());
        const auto passed = static_cast<std::size_t>(hit - data);
        if (hit != data + source.Available()) {
            source.Skip(passed);
            damaged.push_back(
                {from, why + "; " + std::to_string(source.Offset() - from) + " bytes passed over to the next block"});
            return;
        }
        // Keep the last bytes, which may begin a magic that the next read completes.
        source.Skip(passed - (format::kMagic.size() - 1));
    }
}

bool Reader::State::NextBlock()
{
    while (!ended) {
        const std::uint64_t offset = source.Offset();
        if (!source.Ensure(1))
            return false;  // the file's end, between two blocks
        if (!source.Ensure(format::kFrameSize)) {
            End(offset, "cut off: the file ends " + std::to_string(source.Available()) + " bytes into a block's frame");
            return false;
        }
        format::Frame frame;
        if (!format::ReadFrame(source.Data(), frame)) {
            Resync(offset, "no block here (its frame does not check)");
            continue;
        }
        const std::string name = "block " + std::to_string(frame.sequence);
        const std::size_t total = format::kFrameSize + frame.stored;
        if (!source.Ensure(total)) {
            End(offset, name + " cut off: the file ends " + std::to_string(source.Available()) + " of its " +
                            std::to_string(total) + " bytes into it");
            return false;
        }
        const std::uint8_t* stored = source.Data() + format::kFrameSize;
        if (format::Crc32(stored, frame.stored) != frame.stored_crc) {
            Resync(offset, name + ": its checksum does not match its contents");
            continue;
        }
        records.resize(frame.raw);
        uLongf raw = frame.raw;
        if (uncompress(records.data(), &raw, stored, frame.stored) != Z_OK || raw != frame.raw) {
            Resync(offset, name + ": its contents do not inflate");
            continue;
        }
        source.Skip(total);
        ++blocks;
        blockOffset = offset;
        kind = frame.kind;
        at = 0;
        bases = format::Bases{};
        if (kind == format::Kind::header) {
            // Only the file's first block is its header; the records of a
            // later one (two files joined) are passed over.
            if (blocks == 1 && !format::ParseHeader(records, header))
                damaged.push_back({offset, "the header block's fields do not read"});
            records.clear();
        }
        return true;
    }
    return false;
}

Reader::Reader(std::unique_ptr<State> state) : state_(std::move(state)) {}
Reader::~Reader() = default;

std::unique_ptr<Reader> Reader::Open(const std::filesystem::path& file, std::string& why)
{
    errno = 0;
    std::FILE* f = format::OpenFile(file, "rb");
    if (!f) {
        why = "cannot open " + format::PathText(file) + ": " + format::SystemError(errno);
        return nullptr;
    }
    auto state = std::make_unique<State>(f);
    Source& source = state->source;
    if (!source.Ensure(format::kMagic.size()) ||
        !std::equal(format::kMagic.begin(), format::kMagic.end(), source.Data())) {
        why = source.Error() ? "cannot read " + format::PathText(file) : format::PathText(file) + " is no session file";
        return nullptr;
    }
    // The header, unless its block is damaged: then the header stays
    // unknown (format version 0) and the calls after it still read.
    state->header.format_version = 0;
    state->NextBlock();
    if (state->header.format_version > format::kVersion) {
        why = format::PathText(file) + " is a session file of format version " +
              std::to_string(state->header.format_version) + "; this program reads up to version " +
              std::to_string(format::kVersion);
        return nullptr;
    }
    return std::unique_ptr<Reader>(new Reader(std::move(state)));
}

const Header& Reader::header() const { return state_->header; }

bool Reader::Next(Item& item)
{
    State& s = *state_;
    for (;;) {
        if (s.at < s.records.size()) {
            format::Cursor in{s.records.data() + s.at, s.records.data() + s.records.size()};
            if (format::GetRecord(in, s.bases, item)) {
                s.at = static_cast<std::size_t>(in.at - s.records.data());
                return true;
            }
            s.damaged.push_back({s.blockOffset, "a block's records end in the middle of a record"});
            s.at = s.records.size();
        }
        if (!s.NextBlock())
            return false;
    }
}

const std::vector<Damaged>& Reader::damaged() const { return state_->damaged; }
std::uint64_t Reader::blocks() const { return state_->blocks; }

}  // namespace session
