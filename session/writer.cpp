// The writer: Add() and Note() copy into a list under a mutex held only for
// that copy or for the writing thread's swap of the list; the thread turns
// what it took into blocks, compresses, frames, appends and flushes them.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <zlib.h>

#include "session/format.h"
#include "session/session.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "common/wide_text.h"
#else
#include <unistd.h>
#endif

namespace session {

namespace {

using namespace std::chrono_literals;

// A block ends at the first call a second or more after the block's first
// call (by began_ns), and when its records reach kBlockRawBytes.
constexpr std::int64_t kBlockSpanNs = 1'000'000'000;
constexpr std::size_t kBlockRawBytes = 1u << 20;
// The thread closes what has come in at least this often.
constexpr auto kCloseEvery = 500ms;
// It is woken early when this many calls wait: a block of them is large.
constexpr std::size_t kLargeBatch = 4096;
// Calls beyond this many waiting (a disk that has fallen far behind) are
// counted, not kept, and the count is written as a note.
constexpr std::size_t kMaxWaiting = 1u << 18;

// Whether `t` lies kBlockSpanNs or more after `first`, for any two times
// (the difference of two int64 may not fit one).
bool ASecondOrMoreAfter(std::int64_t t, std::int64_t first)
{
    return t >= first && static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(first) >= kBlockSpanNs;
}

struct Waiting {
    std::vector<Call> calls;
    std::vector<std::pair<std::size_t, std::string>> notes;  // each before calls[first]
    std::uint64_t dropped = 0;
};

}  // namespace

struct Writer::Shared {
    std::filesystem::path file;
    std::FILE* f = nullptr;
    std::uint32_t sequence = 1;

    std::mutex mutex;
    std::condition_variable wake;
    Waiting waiting;     // under mutex
    bool stop = false;   // under mutex
    bool drain = false;  // under mutex: Drain() waits
    bool busy = false;   // under mutex: the thread writes what it took
    std::condition_variable drained;
    std::string failure;  // under mutex
    std::atomic<bool> failed{false};
    std::atomic<bool> closed{false};  // by Close(): nothing more is taken
    std::thread thread;

    bool WriteBlock(format::Kind kind, const std::vector<std::uint8_t>& records, std::string& why);
    void Say(const std::string& why);
    void Fail(const std::string& why);
    void WriteBatch(Waiting& batch);
    void Run();
};

bool Writer::Shared::WriteBlock(format::Kind kind, const std::vector<std::uint8_t>& records, std::string& why)
{
    uLongf stored = compressBound(static_cast<uLong>(records.size()));
    std::vector<std::uint8_t> packed(stored);
    if (compress2(packed.data(), &stored, records.data(), static_cast<uLong>(records.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK) {
        why = "zlib could not compress a block";
        return false;
    }
    format::Frame frame;
    frame.kind = kind;
    frame.sequence = kind == format::Kind::header ? 0 : sequence++;
    frame.stored = static_cast<std::uint32_t>(stored);
    frame.raw = static_cast<std::uint32_t>(records.size());
    frame.stored_crc = format::Crc32(packed.data(), stored);
    const auto bytes = format::WriteFrame(frame);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fwrite(packed.data(), 1, stored, f) != stored || std::fflush(f) != 0) {
        why = "cannot write " + format::PathText(file) + ": " + format::SystemError(errno);
        std::clearerr(f);
        return false;
    }
    // Down to the disk, so that a power cut keeps the block too. (A device
    // file such as a pipe has no such step: it is no error there.)
#ifdef _WIN32
    _commit(_fileno(f));
#else
    if (::fdatasync(fileno(f)) != 0 && errno != EINVAL && errno != EROFS) {
        why = "cannot write " + format::PathText(file) + " to the disk: " + format::SystemError(errno);
        return false;
    }
#endif
    return true;
}

// Keeps the reason the recording ended and says it, once.
void Writer::Shared::Say(const std::string& why)
{
    {
        const std::lock_guard lock(mutex);
        failure = why;
    }
    failed = true;
    const std::string line = "session file: recording ended: " + why;
#ifdef _WIN32
    OutputDebugStringW(common::Wide(line + "\n").c_str());
#endif
    std::cerr << line << '\n' << std::flush;
}

void Writer::Shared::Fail(const std::string& why)
{
    Say(why);
    // The reason into the file too, where it still takes a block.
    std::vector<std::uint8_t> note;
    format::PutNote(note, "recording ended: " + why);
    std::string ignored;
    WriteBlock(format::Kind::calls, note, ignored);
}

void Writer::Shared::WriteBatch(Waiting& batch)
{
    std::vector<std::uint8_t> records;
    format::Bases bases;
    std::int64_t firstBegan = 0;
    bool hasCall = false;
    std::size_t nextNote = 0;
    std::string why;
    auto close = [&] {
        if (records.empty())
            return true;
        const bool written = WriteBlock(format::Kind::calls, records, why);
        records.clear();
        bases = format::Bases{};
        hasCall = false;
        return written;
    };
    auto notesBefore = [&](std::size_t index) {
        for (; nextNote < batch.notes.size() && batch.notes[nextNote].first <= index; ++nextNote)
            format::PutNote(records, batch.notes[nextNote].second);
    };
    if (batch.dropped > 0)
        format::PutNote(records, std::to_string(batch.dropped) + " calls not recorded: the disk fell behind");
    for (std::size_t i = 0; i < batch.calls.size(); ++i) {
        const Call& call = batch.calls[i];
        if ((hasCall && ASecondOrMoreAfter(call.began_ns, firstBegan)) || records.size() >= kBlockRawBytes) {
            if (!close())
                return Fail(why);
        }
        notesBefore(i);
        if (!hasCall) {
            firstBegan = call.began_ns;
            hasCall = true;
        }
        format::PutCall(records, call, bases);
    }
    notesBefore(batch.calls.size());
    if (!close())
        Fail(why);
}

void Writer::Shared::Run()
{
    auto next = std::chrono::steady_clock::now() + kCloseEvery;
    for (;;) {
        Waiting batch;
        bool stopping = false;
        {
            std::unique_lock lock(mutex);
            wake.wait_until(lock, next, [&] { return stop || drain || waiting.calls.size() >= kLargeBatch; });
            std::swap(batch, waiting);
            stopping = stop;
            drain = false;
            busy = true;
        }
        if (!failed && (!batch.calls.empty() || !batch.notes.empty() || batch.dropped > 0))
            WriteBatch(batch);
        {
            const std::lock_guard lock(mutex);
            busy = false;
        }
        drained.notify_all();
        if (stopping)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now >= next)
            next = now + kCloseEvery;
    }
}

Writer::Writer(std::unique_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::unique_ptr<Writer> Writer::Open(const std::filesystem::path& file, const Header& header, std::string& why)
{
    auto shared = std::make_unique<Shared>();
    shared->file = file;
    errno = 0;
    shared->f = format::OpenFile(file, "wb");
    if (!shared->f) {
        why = "cannot create " + format::PathText(file) + ": " + format::SystemError(errno);
        return nullptr;
    }
    if (!shared->WriteBlock(format::Kind::header, format::HeaderRecords(header), why)) {
        std::fclose(shared->f);
        return nullptr;
    }
    try {
        Shared* s = shared.get();
        shared->thread = std::thread([s] { s->Run(); });
    } catch (const std::exception& e) {
        why = std::string("cannot start the session file's writer: ") + e.what();
        std::fclose(shared->f);
        return nullptr;
    }
    return std::unique_ptr<Writer>(new Writer(std::move(shared)));
}

void Writer::Add(const Call& call) noexcept
{
    if (shared_->failed.load(std::memory_order_relaxed) || shared_->closed.load(std::memory_order_relaxed))
        return;
    bool large = false;
    {
        const std::lock_guard lock(shared_->mutex);
        Waiting& w = shared_->waiting;
        if (w.calls.size() >= kMaxWaiting) {
            ++w.dropped;
            return;
        }
        try {
            if (w.calls.capacity() == 0)
                w.calls.reserve(1024);
            w.calls.push_back(call);
        } catch (...) {
            ++w.dropped;
            return;
        }
        large = w.calls.size() == kLargeBatch;
    }
    if (large)
        shared_->wake.notify_one();
}

void Writer::Note(std::string_view text) noexcept
{
    if (shared_->failed.load(std::memory_order_relaxed) || shared_->closed.load(std::memory_order_relaxed))
        return;
    const std::lock_guard lock(shared_->mutex);
    try {
        shared_->waiting.notes.emplace_back(shared_->waiting.calls.size(), std::string(text));
    } catch (...) {
        // No memory for the note: the calls go on being recorded.
    }
}

void Writer::Drain()
{
    std::unique_lock lock(shared_->mutex);
    if (shared_->stop)
        return;
    shared_->drain = true;
    shared_->wake.notify_one();
    shared_->drained.wait(lock, [&] {
        const Waiting& w = shared_->waiting;
        return shared_->stop || (!shared_->busy && !shared_->drain && w.calls.empty() && w.notes.empty());
    });
}

bool Writer::Failed() const noexcept { return shared_->failed; }

std::string Writer::Failure() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}

bool Writer::Close()
{
    if (shared_->closed.exchange(true))
        return shared_->failure.empty();
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_one();
    shared_->thread.join();
    const bool closed = std::fclose(shared_->f) == 0;
    shared_->f = nullptr;
    if (!closed && !shared_->failed)
        shared_->Say("cannot close " + format::PathText(shared_->file) + ": " + format::SystemError(errno));
    return closed && shared_->failure.empty();
}

Writer::~Writer() { Close(); }

}  // namespace session
