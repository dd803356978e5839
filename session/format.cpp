#include "session/format.h"

#include <cstring>
#include <zlib.h>

#ifdef _WIN32
#include <windows.h>

#include "common/wide_text.h"
#else
#include <unistd.h>
#endif

namespace session::format {

namespace {

std::uint32_t LoadU32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void StoreU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t Zigzag(std::uint64_t difference)
{
    const auto s = static_cast<std::int64_t>(difference);
    return (difference << 1) ^ static_cast<std::uint64_t>(s >> 63);
}

std::uint64_t Unzigzag(std::uint64_t z) { return (z >> 1) ^ (~(z & 1) + 1); }

void PutField(std::vector<std::uint8_t>& out, Field field, const std::vector<std::uint8_t>& bytes)
{
    PutU8(out, static_cast<std::uint8_t>(field));
    PutVarint(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutText(std::vector<std::uint8_t>& out, Field field, std::string_view text)
{
    PutField(out, field, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void PutNumber(std::vector<std::uint8_t>& out, Field field, std::uint64_t v)
{
    std::vector<std::uint8_t> bytes;
    PutU64(bytes, v);
    PutField(out, field, bytes);
}

std::size_t EntryIndex(Entry entry)
{
    const auto n = static_cast<std::size_t>(entry);
    return n <= 4 ? n : 0;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, data, n);
        data += n;
        size -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

std::array<std::uint8_t, kFrameSize> WriteFrame(const Frame& frame)
{
    std::array<std::uint8_t, kFrameSize> bytes{};
    std::memcpy(bytes.data(), kMagic.data(), kMagic.size());
    bytes[4] = static_cast<std::uint8_t>(frame.kind);
    // bytes 5..7: reserved, 0
    StoreU32(&bytes[8], frame.sequence);
    StoreU32(&bytes[12], frame.stored);
    StoreU32(&bytes[16], frame.raw);
    StoreU32(&bytes[20], frame.stored_crc);
    StoreU32(&bytes[24], Crc32(bytes.data(), 24));
    return bytes;
}

bool ReadFrame(const std::uint8_t* bytes, Frame& frame)
{
    if (std::memcmp(bytes, kMagic.data(), kMagic.size()) != 0 || LoadU32(&bytes[24]) != Crc32(bytes, 24))
        return false;
    if (bytes[4] != static_cast<std::uint8_t>(Kind::header) && bytes[4] != static_cast<std::uint8_t>(Kind::calls))
        return false;
    frame.kind = static_cast<Kind>(bytes[4]);
    frame.sequence = LoadU32(&bytes[8]);
    frame.stored = LoadU32(&bytes[12]);
    frame.raw = LoadU32(&bytes[16]);
    frame.stored_crc = LoadU32(&bytes[20]);
    return frame.stored <= kMaxBlockBytes && frame.raw <= kMaxBlockBytes;
}

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutDelta(std::vector<std::uint8_t>& out, std::uint64_t now, std::uint64_t before)
{
    PutVarint(out, Zigzag(now - before));
}

void PutCall(std::vector<std::uint8_t>& out, const Call& call, Bases& bases)
{
    const auto began = static_cast<std::uint64_t>(call.began_ns);
    const std::uint64_t utcOffset = static_cast<std::uint64_t>(call.began_utc_ns) - began;
    std::array<std::uint64_t, 2> args{};
    std::memcpy(args.data(), call.args.data(), sizeof args);
    auto& last = bases.values[EntryIndex(call.entry)];
    std::uint64_t mask = 0;
    std::array<std::uint64_t, 40> changed{};
    // Copied as bytes, never through a floating-point register: the x87 of
    // the i686 build would quiet a signalling NaN.
    std::memcpy(changed.data(), call.values.data(), sizeof changed);
    for (std::size_t i = 0; i < 40; ++i) {
        changed[i] ^= last[i];
        if (changed[i] != 0)
            mask |= std::uint64_t{1} << i;
        last[i] ^= changed[i];
    }
    const bool hasArgs = (args[0] | args[1]) != 0;

    PutU8(out, static_cast<std::uint8_t>(Tag::call));
    PutU8(out, static_cast<std::uint8_t>(call.entry));
    PutU8(out, static_cast<std::uint8_t>((hasArgs ? kHasArgs : 0) | (mask != 0 ? kHasValues : 0)));
    PutDelta(out, began, bases.began);
    PutDelta(out, utcOffset, bases.utc_offset);
    PutVarint(out, Zigzag(static_cast<std::uint64_t>(call.took_ns)));
    bases.began = began;
    bases.utc_offset = utcOffset;
    if (hasArgs) {
        PutU64(out, args[0]);
        PutU64(out, args[1]);
    }
    if (mask != 0) {
        for (int i = 0; i < 5; ++i)
            out.push_back(static_cast<std::uint8_t>(mask >> (8 * i)));
        for (std::size_t i = 0; i < 40; ++i)
            if (changed[i] != 0)
                PutU64(out, changed[i]);
    }
}

void PutNote(std::vector<std::uint8_t>& out, std::string_view text)
{
    PutU8(out, static_cast<std::uint8_t>(Tag::note));
    PutVarint(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> HeaderRecords(const Header& header)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> version;
    PutU32(version, kVersion);
    PutField(out, Field::format_version, version);
    PutText(out, Field::program, header.program);
    PutText(out, Field::library_path, header.library_path);
    PutNumber(out, Field::library_size, header.library_size);
    PutText(out, Field::library_sha256, header.library_sha256);
    PutText(out, Field::library_version, header.library_version);
    PutText(out, Field::host, header.host);
    PutNumber(out, Field::start_utc_ns, static_cast<std::uint64_t>(header.start_utc_ns));
    PutNumber(out, Field::tick_interval_ns, static_cast<std::uint64_t>(header.tick_interval_ns));
    return out;
}

bool Cursor::U8(std::uint8_t& v)
{
    if (at == end)
        return false;
    v = *at++;
    return true;
}

bool Cursor::U32(std::uint32_t& v)
{
    if (end - at < 4)
        return false;
    v = LoadU32(at);
    at += 4;
    return true;
}

bool Cursor::U64(std::uint64_t& v)
{
    if (end - at < 8)
        return false;
    v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t{at[i]} << (8 * i);
    at += 8;
    return true;
}

bool Cursor::Varint(std::uint64_t& v)
{
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t byte = 0;
        if (!U8(byte))
            return false;
        v |= std::uint64_t{byte & 0x7fu} << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

bool Cursor::Delta(std::uint64_t& now, std::uint64_t before)
{
    std::uint64_t z = 0;
    if (!Varint(z))
        return false;
    now = before + Unzigzag(z);
    return true;
}

bool Cursor::Bytes(std::size_t n, std::string& text)
{
    if (static_cast<std::size_t>(end - at) < n)
        return false;
    text.assign(reinterpret_cast<const char*>(at), n);
    at += n;
    return true;
}

bool GetRecord(Cursor& in, Bases& bases, Reader::Item& item)
{
    std::uint8_t tag = 0;
    if (!in.U8(tag))
        return false;
    if (tag == static_cast<std::uint8_t>(Tag::note)) {
        std::uint64_t size = 0;
        item.is_note = true;
        return in.Varint(size) && in.Bytes(static_cast<std::size_t>(size), item.note);
    }
    if (tag != static_cast<std::uint8_t>(Tag::call))
        return false;
    std::uint8_t entry = 0, flags = 0;
    std::uint64_t began = 0, utcOffset = 0, took = 0;
    if (!in.U8(entry) || !in.U8(flags) || !in.Delta(began, bases.began) || !in.Delta(utcOffset, bases.utc_offset) ||
        !in.Delta(took, 0))
        return false;
    bases.began = began;
    bases.utc_offset = utcOffset;
    item.is_note = false;
    Call& call = item.call;
    call.entry = static_cast<Entry>(entry);
    call.began_ns = static_cast<std::int64_t>(began);
    call.began_utc_ns = static_cast<std::int64_t>(began + utcOffset);
    call.took_ns = static_cast<std::int64_t>(took);
    std::array<std::uint64_t, 2> args{};
    if ((flags & kHasArgs) != 0 && (!in.U64(args[0]) || !in.U64(args[1])))
        return false;
    std::memcpy(call.args.data(), args.data(), sizeof args);
    auto& last = bases.values[EntryIndex(call.entry)];
    if ((flags & kHasValues) != 0) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 5; ++i) {
            std::uint8_t byte = 0;
            if (!in.U8(byte))
                return false;
            mask |= std::uint64_t{byte} << (8 * i);
        }
        for (std::size_t i = 0; i < 40; ++i) {
            if ((mask >> i & 1) == 0)
                continue;
            std::uint64_t x = 0;
            if (!in.U64(x))
                return false;
            last[i] ^= x;
        }
    }
    std::memcpy(call.values.data(), last.data(), sizeof last);
    return true;
}

bool ParseHeader(const std::vector<std::uint8_t>& records, Header& header)
{
    Cursor in{records.data(), records.data() + records.size()};
    while (in.at != in.end) {
        std::uint8_t field = 0;
        std::uint64_t size = 0;
        std::string bytes;
        if (!in.U8(field) || !in.Varint(size) || !in.Bytes(static_cast<std::size_t>(size), bytes))
            return false;
        Cursor value{reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size()};
        std::uint64_t number = 0;
        switch (static_cast<Field>(field)) {
        case Field::format_version:
            if (!value.U32(header.format_version))
                return false;
            break;
        case Field::program:
            header.program = bytes;
            break;
        case Field::library_path:
            header.library_path = bytes;
            break;
        case Field::library_sha256:
            header.library_sha256 = bytes;
            break;
        case Field::library_version:
            header.library_version = bytes;
            break;
        case Field::host:
            header.host = bytes;
            break;
        case Field::library_size:
            if (!value.U64(header.library_size))
                return false;
            break;
        case Field::start_utc_ns:
            if (!value.U64(number))
                return false;
            header.start_utc_ns = static_cast<std::int64_t>(number);
            break;
        case Field::tick_interval_ns:
            if (!value.U64(number))
                return false;
            header.tick_interval_ns = static_cast<std::int64_t>(number);
            break;
        default:
            break;  // a field of a later version
        }
    }
    return true;
}

std::FILE* OpenFile(const std::filesystem::path& file, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(file.c_str(), wideMode.c_str());
#else
    return std::fopen(file.c_str(), mode);
#endif
}

std::string SystemError(int error) { return std::strerror(error); }

std::string PathText(const std::filesystem::path& file)
{
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace session::format

namespace session {

std::string EntryName(Entry entry)
{
    constexpr const char* kNames[] = {nullptr, "install", "sensorwert", "Ref_punkt_anfahren", "USBClose"};
    const std::size_t n = format::EntryIndex(entry);
    return n != 0 ? kNames[n] : "entry " + std::to_string(static_cast<unsigned>(entry));
}

std::string HostName()
{
#ifdef _WIN32
    wchar_t name[256] = {};
    DWORD size = 256;
    return GetComputerNameExW(ComputerNameDnsHostname, name, &size) ? common::Utf8(name) : "";
#else
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
#endif
}

std::string FileVersion([[maybe_unused]] const std::filesystem::path& file)
{
#ifdef _WIN32
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return "";
    std::vector<std::uint8_t> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || length < sizeof *info)
        return "";
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
#else
    return "";
#endif
}

void DescribeLibrary(const std::filesystem::path& library, Header& header)
{
    header.library_path = format::PathText(library);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(library, error);
    header.library_size = error ? 0 : static_cast<std::uint64_t>(size);
    std::string ignored;  // an unreadable library keeps its SHA-256 unknown
    header.library_sha256 = FileSha256(library, ignored);
    header.library_version = FileVersion(library);
}

}  // namespace session
