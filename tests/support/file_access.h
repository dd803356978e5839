// What a test does with a file's access and kind where the platforms differ:
// POSIX permission bits and owners, symbolic links, FIFOs.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace velmorix_test {

// The permission bits of a file or folder (its own, not a link's target)
// and whether this process's user owns it.
struct PosixAccess {
    unsigned mode = 0;  // the low nine bits
    bool mine = false;
};

// The access of `path` where the platform keeps it in this form (POSIX;
// throws when there is no such path); nothing on Windows.
inline std::optional<PosixAccess> PosixAccessOf([[maybe_unused]] const std::filesystem::path& path)
{
#ifdef _WIN32
    return std::nullopt;
#else
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        throw std::runtime_error("no " + path.string());
    return PosixAccess{static_cast<unsigned>(info.st_mode & 0777), info.st_uid == geteuid()};
#endif
}

// Makes `link` a symbolic link to `target`; false where the system makes
// none here (mingw's std::filesystem makes no links; wine's
// CreateSymbolicLinkW reports success and makes nothing).
inline bool MakeSymbolicLink(const std::filesystem::path& link, const std::filesystem::path& target)
{
#ifdef _WIN32
    CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesW(link.wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    std::filesystem::create_symlink(target, link);
    return true;
#endif
}

// Whether a FIFO can stand in a file's place here (POSIX).
#ifdef _WIN32
inline constexpr bool kFifos = false;
#else
inline constexpr bool kFifos = true;
#endif

// Makes a FIFO, readable and writable by its user only, at `path`.
inline bool MakeFifo([[maybe_unused]] const std::filesystem::path& path)
{
#ifdef _WIN32
    return false;
#else
    return mkfifo(path.c_str(), 0600) == 0;
#endif
}

// Opens the FIFO at `path` for writing and closes it again, which frees a
// reader that waits for a writer.
inline void OpenFifoForWriting([[maybe_unused]] const std::filesystem::path& path)
{
#ifndef _WIN32
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        close(writer);
#endif
}

// Whether this process can give a file to another user: root on POSIX;
// never on Windows.
inline bool CanGiveFilesAway()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

// Gives the file to the user and group nobody (65534).
inline bool GiveAway([[maybe_unused]] const std::filesystem::path& path)
{
#ifdef _WIN32
    return false;
#else
    return chown(path.c_str(), 65534, 65534) == 0;
#endif
}

}  // namespace velmorix_test
