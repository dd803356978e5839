#include "read/output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "read/platform.h"

namespace reader {

namespace {

// Whether the file begins with `line` (and its line end), or is empty or
// missing. Only a regular file is read, and no more than that line: a FIFO
// would block, a device may never end (/dev/zero).
bool EmptyOrBeginsWith(const std::string& path, const std::string& line)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::u8string(path.begin(), path.end()), error))
        return true;
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr)
        return true;
    std::string start(line.size(), '\0');
    const std::size_t n = std::fread(start.data(), 1, start.size(), f);
    std::fclose(f);
    start.resize(n);
    return n == 0 || start == line;
}

}  // namespace

Output::~Output()
{
    if (own_ && file_ != nullptr)
        std::fclose(file_);
}

int Output::open(const std::string& path, bool force, const std::string& csvHeader, std::string& why)
{
    bool empty = true;
    if (path.empty()) {
        file_ = stdout;
    } else {
        name_ = path;
        if (!force && !csvHeader.empty() && !EmptyOrBeginsWith(path, csvHeader)) {
            why = path + ": holds other columns than these records (its first line is not this run's "
                         "header); choose the same --channels, another file, or --force to start it anew";
            return 2;
        }
        file_ = OpenFile(path, force ? "wb" : "ab");
        if (file_ == nullptr) {
            why = "cannot open " + path + ": " + std::strerror(errno);
            return 1;
        }
        own_ = true;
        std::fseek(file_, 0, SEEK_END);
        empty = std::ftell(file_) == 0;
    }
    // A pipe or a terminal has no header yet; a file has one unless it was
    // empty. It goes out with the first record: a run that makes none (no
    // library) leaves the file as it was.
    if (path.empty() || empty)
        pendingHeader_ = csvHeader;
    return 0;
}

bool Output::write(const std::string& text, std::string& why)
{
    const std::string& all = pendingHeader_.empty() ? text : pendingHeader_ += text;
    errno = 0;
    const bool written = std::fwrite(all.data(), 1, all.size(), file_) == all.size();
    pendingHeader_.clear();
    if (written && std::fflush(file_) == 0)
        return true;
    const int error = errno;
    readerGone_ = PipeReaderGone(error);
    failed_ = true;
    why = "cannot write to " + name_ + ": " + (error != 0 ? std::strerror(error) : "write failed");
    return false;
}

bool Output::isTerminal() const { return IsTerminal(file_); }

bool Output::close(std::string& why)
{
    if (!own_ || file_ == nullptr)
        return true;
    const bool ok = std::fclose(file_) == 0 || failed_;  // a failed write has been reported
    file_ = nullptr;
    if (!ok)
        why = "cannot write to " + name_ + ": " + std::strerror(errno);
    return ok;
}

}  // namespace reader
