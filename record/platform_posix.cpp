// The recorder's system calls on Linux and other POSIX systems.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "record/platform.h"

namespace record::platform {

namespace {

// write may take only part of the text, so the rest is offered again, as it is after a signal
// interrupts the call. Any other failure ends the attempt without a report.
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

std::string OwnPath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&OwnPath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    // dladdr may give the path as it was handed to the loader, possibly relative; it is completed
    // from the current directory.
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
    return error ? std::string() : path.lexically_normal().string();
}

std::string HostProgramPath()
{
    // /proc/self/exe is a link kept by Linux; where it cannot be read the name stays empty.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}

std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    // Copied, because a later change to the environment may invalidate getenv's pointer. A
    // variable set to nothing gives an empty string, not nullopt.
    return std::string(value);
}

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

void Say(std::string_view text)
{
    std::string line = "quellvanz-record: ";
    line += text;
    line += '\n';
    WriteAll(STDERR_FILENO, line);
}

}  // namespace record::platform
