/*
 * Keeps a session file of the device calls that an observer on measure::State reports. Prepare
 * claims the file, Watch sets the zero of time and hooks in the observer, and Start opens the
 * writer. Calls and notes that come before Start wait in memory and are written first, so the file
 * keeps their order.
 */
#include "read/recording.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <system_error>

#include "clock/clock.h"
#include "device/library.h"
#include "read/platform.h"

namespace reader {

namespace {

// Through u8string the path is taken as UTF-8 on every platform, not in the system's narrow
// encoding.
std::filesystem::path PathOf(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

}  // namespace

bool Recording::Prepare(const std::string& path, bool force, std::string& why)
{
    path_ = PathOf(path);
    // A recording is evidence: one already there is written over only when
    // asked to (a device such as /dev/null is no recording).
    std::error_code error;
    // An empty file does not count as a recording. `error` is tested last because file_size
    // returns a huge number when it fails.
    if (!force && std::filesystem::is_regular_file(path_, error) && std::filesystem::file_size(path_, error) > 0 &&
        !error) {
        why = "the session file " + path +
              " holds a recording already; choose another file, or --force to start "
              "it anew";
        return false;
    }
    // Opening for writing empties the file and shows at once whether it can be made; Start opens
    // it again through the writer.
    std::FILE* f = OpenFile(path, "wb");
    if (f == nullptr) {
        why = "cannot make the session file " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    return true;
}

void Recording::Watch(measure::State& s)
{
    using namespace std::chrono;
    startNs_ = clocks::NowNs();
    startUtcNs_ = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // The observer holds a bare pointer to this object, which must therefore outlive the calls
    // made through `s`.
    s.callObserver = {&Recording::Seen, this};
}

void Recording::Note(const std::string& text)
{
    if (writer_)
        writer_->Note(text);
    else
        early_.push_back({true, {}, text});
}

void Recording::Seen(void* context, const measure::DeviceCall& seen)
{
    auto& self = *static_cast<Recording*>(context);
    session::Reader::Item item;
    session::Call& call = item.call;
    call.entry = static_cast<session::Entry>(seen.entry);
    // Counted from Watch: a call at 5,000 ns with the start at 2,000 is stored as 3,000.
    call.began_ns = seen.beganNs - self.startNs_;
    call.began_utc_ns = seen.beganUtcNs;
    call.took_ns = seen.tookNs;
    call.args = seen.args;
    call.values = seen.values;  // a copy of the array's bytes
    if (self.writer_)
        self.writer_->Add(call);
    else if (!self.failed_)
        self.early_.push_back(item);
}

bool Recording::Start(const measure::State& s, const std::string& program, std::int64_t tickIntervalNs,
                      std::string& why)
{
    session::Header header;
    header.program = program;
    header.host = session::HostName();
    header.start_utc_ns = startUtcNs_;
    header.tick_interval_ns = tickIntervalNs;
    // Only a loaded library with a known folder can be described; otherwise the header goes
    // without it.
    if (s.Module && !s.libraryFolder.empty())
        session::DescribeLibrary(PathOf(s.libraryFolder) / device::kLibraryName, header);
    writer_ = session::Writer::Open(path_, header, why);
    if (!writer_) {
        failed_ = true;
        early_.clear();
        return false;
    }
    for (const session::Reader::Item& item : early_) {
        if (item.is_note)
            writer_->Note(item.note);
        else
            writer_->Add(item.call);
    }
    early_.clear();
    return true;
}

// Without a writer the result is true if Start was never called and false if it failed.
bool Recording::Finish()
{
    // The writer has said a failure itself, once.
    return writer_ ? writer_->Close() : !failed_;
}

}  // namespace reader
