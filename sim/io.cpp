#include "sim/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

constexpr std::string_view kControlName = "quellvanz-sim.ctl";
constexpr std::size_t kMaxLine = 1024;  // longer "commands" are garbage

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// A folder only this user can write to: a real folder (not a link to one),
// owned by us, with no rights for group or others.
bool IsPrivateFolder(const std::string& folder, std::string& why)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        why = folder + ": " + ErrnoText(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        why = folder + " is not a private folder of this user";
        return false;
    }
    return true;
}

}  // namespace

void Warn(std::string_view message)
{
    std::string line = "quellvanz-sim: ";
    line += message;
    line += '\n';
    WriteAll(STDERR_FILENO, line);
}

// ---------------------------------------------------------------------------

void LogFile::Open(const std::string& path)
{
    Close();
    if (path.empty())
        return;
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        Warn("QUELLVANZ_SIM_LOG " + path + ": " + ErrnoText(errno) + "; no log");
}

void LogFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void LogFile::Line(double seconds, std::string_view text)
{
    if (fd_ < 0)
        return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", seconds);
    std::string line = stamp;
    line += text;
    line += '\n';
    WriteAll(fd_, line);
}

// ---------------------------------------------------------------------------

bool ControlPath(std::string& path, std::string& why)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime != nullptr && runtime[0] == '/') {
        folder = runtime;
    } else {
        folder = "/tmp/quellvanz-" + std::to_string(::geteuid());
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            why = folder + ": " + ErrnoText(errno);
            return false;
        }
        if (!IsPrivateFolder(folder, why))
            return false;
    }
    path = folder + "/" + std::string(kControlName);
    return true;
}

bool ControlFile::Open(std::string& why)
{
    Close();
    if (!ControlPath(path_, why))
        return false;
    // O_NOFOLLOW: a symbolic link in our place fails here (ELOOP) instead of
    // letting us create or empty whatever it points to. O_NONBLOCK: a FIFO
    // planted there cannot make the open wait for a writer.
    const int fd = ::open(path_.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = path_ + ": " + (errno == ELOOP ? std::string("is a symbolic link") : ErrnoText(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        info.st_uid != ::geteuid()) {
        ::close(fd);
        why = path_ + " is not a plain file of this user";
        return false;
    }
    // Start empty and private, whatever an earlier run left behind.
    if (::ftruncate(fd, 0) != 0 || ::fchmod(fd, 0600) != 0) {
        why = path_ + ": " + ErrnoText(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    offset_ = 0;
    lastPoll_ = -1e300;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return true;
}

void ControlFile::Close()
{
    if (fd_ < 0)
        return;
    // Remove the file only while the path still names the file we made.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_)
        ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

std::vector<std::string> ControlFile::Poll(double now)
{
    std::vector<std::string> lines;
    if (fd_ < 0 || now - lastPoll_ < kPollSeconds)
        return lines;
    lastPoll_ = now;

    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return lines;
    if (info.st_size < offset_)  // emptied by someone: read from the start
        offset_ = 0;
    if (info.st_size == offset_)
        return lines;

    // A plain file never makes a read wait; read what is there now, in
    // bounded bites.
    constexpr off_t kMaxRead = 64 * 1024;
    const off_t available = info.st_size - offset_;
    std::string text(static_cast<std::size_t>(available < kMaxRead ? available : kMaxRead), '\0');
    const ssize_t n = ::pread(fd_, text.data(), text.size(), offset_);
    if (n <= 0)
        return lines;
    text.resize(static_cast<std::size_t>(n));

    const auto lastEnd = text.rfind('\n');
    if (lastEnd == std::string::npos) {
        // Only a part line so far; wait for its end unless it is garbage.
        if (text.size() > kMaxLine) {
            Warn("control: over-long line ignored");
            offset_ += n;
        }
        return lines;
    }
    offset_ += static_cast<off_t>(lastEnd + 1);
    std::size_t start = 0;
    while (start <= lastEnd) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace sim
