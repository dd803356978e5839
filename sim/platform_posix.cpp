// The simulator's system calls on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/platform.h"

namespace sim::platform {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

int Descriptor(File file) { return static_cast<int>(file); }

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

}  // namespace

void WriteStderr(std::string_view text) { WriteAll(STDERR_FILENO, text); }

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

File OpenLog(const std::string& path, std::string& why)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        why = ErrnoText(errno);
    return fd;
}

void Append(File file, std::string_view text) { WriteAll(Descriptor(file), text); }

// $XDG_RUNTIME_DIR when it is an absolute path; else /tmp/quellvanz-<uid>,
// created with mode 0700 and checked to be ours.
bool ControlFolder(std::string& folder, std::string& why)
{
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/') {
        folder = runtime;
        return true;
    }
    folder = "/tmp/quellvanz-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = folder + ": " + ErrnoText(errno);
        return false;
    }
    return IsPrivateFolder(folder, why);
}

std::string JoinPath(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

File CreateControlFile(const std::string& path, FileIdentity& identity, std::string& why)
{
    // O_NOFOLLOW: a symbolic link in our place fails here (ELOOP) instead of
    // letting us create or empty whatever it points to. O_NONBLOCK: a FIFO
    // planted there cannot make the open wait for a writer.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = path + ": " + (errno == ELOOP ? std::string("is a symbolic link") : ErrnoText(errno));
        return kNoFile;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != ::geteuid()) {
        ::close(fd);
        why = path + " is not a plain file of this user";
        return kNoFile;
    }
    // Start empty and private, whatever an earlier run left behind.
    if (::ftruncate(fd, 0) != 0 || ::fchmod(fd, 0600) != 0) {
        why = path + ": " + ErrnoText(errno);
        ::close(fd);
        return kNoFile;
    }
    identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return fd;
}

bool FileSize(File file, std::uint64_t& size)
{
    struct stat info {};
    if (::fstat(Descriptor(file), &info) != 0)
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

long long ReadAt(File file, std::uint64_t offset, char* buffer, std::size_t size)
{
    return ::pread(Descriptor(file), buffer, size, static_cast<off_t>(offset));
}

void CloseAndRemove(File file, const std::string& path, const FileIdentity& identity)
{
    // Checked while still open, so that the number cannot name a new file.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == identity.volume &&
        static_cast<std::uint64_t>(info.st_ino) == identity.index)
        ::unlink(path.c_str());
    Close(file);
}

void Close(File file)
{
    if (file != kNoFile)
        ::close(Descriptor(file));
}

}  // namespace sim::platform
