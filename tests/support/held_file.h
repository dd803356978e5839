// A file held by a writer the way a careful one might hold it: a whole-file
// lock taken (flock and an open-file-description lock on Linux; on Windows a
// byte-range lock far past the end, which any lock over the whole file
// meets), and lines appended through its own handle.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

namespace velmorix_test {

class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& path)
    {
#ifdef _WIN32
        file_ = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED beyond = Beyond();
        locked_ = file_ != INVALID_HANDLE_VALUE &&
                  LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyond);
#else
        fd_ = open(path.c_str(), O_WRONLY | O_APPEND);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;  // from 0 to any end, growth included
        locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0 && fcntl(fd_, F_OFD_SETLK, &whole) == 0;
#endif
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile()
    {
#ifdef _WIN32
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
#else
        if (fd_ >= 0)
            close(fd_);
#endif
    }

    bool Locked() const { return locked_; }

    // Appends `text` in one write, at the end.
    bool Append(const std::string& text)
    {
#ifdef _WIN32
        LARGE_INTEGER none{};
        DWORD written = 0;
        return SetFilePointerEx(file_, none, nullptr, FILE_END) &&
               WriteFile(file_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
#else
        return write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
#endif
    }

    // Lets go of the lock (the file stays open).
    void Release()
    {
#ifdef _WIN32
        OVERLAPPED beyond = Beyond();
        UnlockFileEx(file_, 0, 1, 0, &beyond);
#else
        struct flock whole {};
        whole.l_type = F_UNLCK;
        whole.l_whence = SEEK_SET;
        fcntl(fd_, F_OFD_SETLK, &whole);
        flock(fd_, LOCK_UN);
#endif
    }

private:
#ifdef _WIN32
    // The locked byte, 1 TiB on: past any data, inside any whole-file lock.
    static OVERLAPPED Beyond()
    {
        OVERLAPPED at{};
        at.OffsetHigh = 0x100;
        return at;
    }

    HANDLE file_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool locked_ = false;
};

}  // namespace velmorix_test
