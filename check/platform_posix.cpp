// POSIX: the child is a fork of this process; the library's path comes from
// the dynamic loader's own record of it.
#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "check/platform.h"
#include "check/probe.h"

namespace check {

namespace {

void WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // the parent is gone: nobody is left to tell
        written += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void RunChild(const Options& options, int out)
{
    // Whatever the library prints goes to standard error, never into the report.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    Probe(options, [out](const std::string& line) { WriteAll(out, line + "\n"); });
    // Ends as a program ends, so that the library's own clean-up runs too.
    std::exit(0);
}

ChildEnd EndOf(int status)
{
    ChildEnd end;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        end.text = "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    } else {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        end.normal = code == 0;
        end.text = "exit status " + std::to_string(code);
    }
    return end;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareOutput() {}

std::string LoadedModulePath(device::ModuleHandle module)
{
    link_map* map = nullptr;
    if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return "";
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(map->l_name, error);
    return error ? map->l_name : path.string();
}

ChildEnd RunIsolated(const Options& options, const std::vector<std::string>&, const LineSink& onLine)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        close(fds[0]);
        RunChild(options, fds[1]);
    }
    close(fds[1]);

    const int timeoutMs = static_cast<int>(std::lround(options.timeoutSeconds * 1000));
    bool timedOut = false;
    std::string pending;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // Silent for too long: hung in a call (or gone, leaving the pipe
            // open in a process of its own).
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == 0) {
                timedOut = true;
                kill(child, SIGKILL);
            } else {
                close(fds[0]);
                return EndOf(status);
            }
            break;
        }
        char chunk[65536];
        const ssize_t n = ready < 0 ? -1 : read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            onLine(pending.substr(start, end - start));
        pending.erase(0, start);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ChildEnd end = EndOf(status);
    end.timedOut = timedOut;
    return end;
}

MessageWatch::MessageWatch() = default;
MessageWatch::~MessageWatch() = default;
void MessageWatch::Arm() {}
bool MessageWatch::Dispatched() { return false; }

std::optional<int> RunAsChild(const std::vector<std::string>&) { return std::nullopt; }

}  // namespace check
