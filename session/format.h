// The byte layout of a session file (docs/session-format.md), shared by the
// writer and the reader: a block's frame, the records inside a block and the
// little-endian numbers, varints and zigzag deltas they are made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace session::format {

inline constexpr std::uint32_t kVersion = 1;

// Every block: a frame of kFrameSize bytes, then the zlib stream of its records.
inline constexpr std::array<std::uint8_t, 4> kMagic = {'Q', 'V', 'S', 'B'};
inline constexpr std::size_t kFrameSize = 28;
// Neither the writer nor a frame the reader accepts goes beyond this; a
// reader keeps one block in memory.
inline constexpr std::uint32_t kMaxBlockBytes = 64u << 20;

enum class Kind : std::uint8_t { header = 1, calls = 2 };

struct Frame {
    Kind kind = Kind::calls;
    std::uint32_t sequence = 0;    // 0 the header, then 1, 2, ... in the order written
    std::uint32_t stored = 0;      // bytes of the zlib stream that follows
    std::uint32_t raw = 0;         // bytes of records it inflates to
    std::uint32_t stored_crc = 0;  // CRC-32 of the zlib stream
};

// The frame's bytes (its own CRC-32 over the first 24 in the last four).
std::array<std::uint8_t, kFrameSize> WriteFrame(const Frame& frame);
// False when the bytes are no frame: another magic, a wrong frame CRC, an
// unknown kind or a length beyond kMaxBlockBytes.
bool ReadFrame(const std::uint8_t* bytes, Frame& frame);

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

// Records inside a block.
enum class Tag : std::uint8_t { call = 1, note = 2 };
// Header fields: a field number, a varint length, the bytes (unknown numbers are skipped).
enum class Field : std::uint8_t {
    format_version = 1,
    program = 2,
    library_path = 3,
    library_size = 4,
    library_sha256 = 5,
    library_version = 6,
    host = 7,
    start_utc_ns = 8,
    tick_interval_ns = 9,
};

// A call's flags byte.
inline constexpr std::uint8_t kHasArgs = 1;    // 16 bytes of args follow
inline constexpr std::uint8_t kHasValues = 2;  // a 40-bit change mask and the changed values' bits follow

// The bases a block's calls are written against; each block starts from zero,
// so that every block reads without the ones before it.
struct Bases {
    std::uint64_t began = 0;
    std::uint64_t utc_offset = 0;  // began_utc_ns - began_ns
    // The last values per entry (index: the entry's number, 0 for any other).
    std::array<std::array<std::uint64_t, 40>, 5> values{};
};

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v);
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v);
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v);
void PutDelta(std::vector<std::uint8_t>& out, std::uint64_t now, std::uint64_t before);  // zigzag varint

void PutCall(std::vector<std::uint8_t>& out, const Call& call, Bases& bases);
void PutNote(std::vector<std::uint8_t>& out, std::string_view text);
std::vector<std::uint8_t> HeaderRecords(const Header& header);

// Reads records from one inflated block; every Get fails (false) past the end.
struct Cursor {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool U8(std::uint8_t& v);
    bool U32(std::uint32_t& v);
    bool U64(std::uint64_t& v);
    bool Varint(std::uint64_t& v);
    bool Delta(std::uint64_t& now, std::uint64_t before);
    bool Bytes(std::size_t n, std::string& text);
};

// One record: a call or a note. False when the bytes are no record.
bool GetRecord(Cursor& in, Bases& bases, Reader::Item& item);
bool ParseHeader(const std::vector<std::uint8_t>& records, Header& header);

// A file opened by its path as the platform names it (UTF-16 on Windows).
std::FILE* OpenFile(const std::filesystem::path& file, const char* mode);
// The last system error as a sentence ("No space left on device").
std::string SystemError(int error);
// A path as UTF-8, whatever the code page.
std::string PathText(const std::filesystem::path& file);

}  // namespace session::format
