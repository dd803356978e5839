// The session file: every call into the device library, as it passed, in
// self-checking zlib blocks appended one after another (docs/session-format.md).
// Writer records, Reader plays a file back forward without ever holding it whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace session {

enum class Entry : std::uint8_t { install = 1, sensorwert = 2, Ref_punkt_anfahren = 3, USBClose = 4 };

// The entry point's name ("install", ...; "entry N" for a number the
// format does not know).
std::string EntryName(Entry entry);

// One call into the device library, as it passed.
struct Call {
    Entry entry = Entry::sensorwert;
    std::int64_t began_ns = 0;        // monotonic clock, nanoseconds since the recording's start
    std::int64_t began_utc_ns = 0;    // UTC, nanoseconds since 1970-01-01
    std::int64_t took_ns = 0;         // how long the call took
    std::array<double, 2> args{};     // by value: install's two, Ref_punkt_anfahren's channel in args[0]
    std::array<double, 40> values{};  // sensorwert: the 40 values it wrote, bit for bit (NaN payloads, -0 kept)
};

struct Header {
    std::uint32_t format_version = 1;
    std::string program;  // the recording program, e.g. "velmorix-read 1.2.3" or "quellvanz recorder 1.2.3 in <exe>"
    std::string library_path;  // the real library ("" when none was loaded)
    std::uint64_t library_size = 0;
    std::string library_sha256;   // lowercase hex, "" when unknown
    std::string library_version;  // Windows version resource, "" elsewhere
    std::string host;
    std::int64_t start_utc_ns = 0;
    std::int64_t tick_interval_ns = 10'000'000;
};

// Writes a session file: Add() and Note() only copy into memory and never wait on the disk; a thread of the
// writer's own closes a block at least once a second (and when it is large), compresses it, checksums it,
// appends it and flushes it. A disk error ends the recording (its reason kept, said once on stderr /
// OutputDebugStringW by the writer, a note written where the file still takes one); Add() then does nothing.
class Writer {
public:
    // Creates the file anew, an existing one emptied first, and writes its
    // header block (or fails with a reason in `why` and returns nullptr).
    static std::unique_ptr<Writer> Open(const std::filesystem::path& file, const Header& header, std::string& why);
    void Add(const Call& call) noexcept;
    void Note(std::string_view text) noexcept;  // e.g. "library missing: <reason>"
    bool Failed() const noexcept;
    // Waits until what was added so far is in the file: for a program that
    // makes a file faster than real time (a generator, a test), never for
    // a readout, whose Add() must not wait.
    void Drain();
    std::string Failure() const;  // the reason the recording ended, "" while it goes on
    // Writes the last block and closes the file; false when the recording
    // ended early or ends now. Add() does nothing after it.
    bool Close();
    ~Writer();  // closes and writes the last block, unless Close() has

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    struct Shared;  // what Add() and the writing thread share

private:
    explicit Writer(std::unique_ptr<Shared> shared);
    std::unique_ptr<Shared> shared_;
};

struct Damaged {
    std::uint64_t offset = 0;
    std::string why;
};

// Reads a session file forward, block by block; a damaged block is skipped and named in damaged(); a file cut
// in the middle of a block ends at the last whole block (named as damaged too). Never holds the whole file.
class Reader {
public:
    static std::unique_ptr<Reader> Open(const std::filesystem::path& file, std::string& why);
    const Header& header() const;
    // The next call, or a note (text in `note`, call untouched); false at the end.
    struct Item {
        bool is_note = false;
        Call call;
        std::string note;
    };
    bool Next(Item& item);
    const std::vector<Damaged>& damaged() const;
    std::uint64_t blocks() const;  // whole blocks read so far

    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    struct State;  // the open file and the block being read

private:
    explicit Reader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// SHA-256 of a file, lowercase hex ("" and a reason when it cannot be read).
std::string FileSha256(const std::filesystem::path& file, std::string& why);

// This machine's name, for Header::host ("" when the system says none).
std::string HostName();

// A file's version resource as "major.minor.build.revision", for
// Header::library_version: Windows only, "" elsewhere and for a file
// without one.
std::string FileVersion(const std::filesystem::path& file);

// The header's fields of the real library: its path (UTF-8), size, SHA-256
// and version resource; a field that cannot be read stays unknown.
void DescribeLibrary(const std::filesystem::path& library, Header& header);

}  // namespace session
