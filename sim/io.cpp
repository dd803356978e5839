/*
 * Carries text between the simulator and the outside: warnings and log lines go out, command lines
 * come in. LogFile and ControlFile both treat kNoFile as closed, and Line and Poll then do
 * nothing. ControlFile remembers how many bytes it has consumed, so a Poll returns only complete
 * lines added since; what the lines mean is left to the caller.
 */
#include "sim/io.h"

#include "sim/number_text.h"

namespace sim {

namespace {

constexpr std::string_view kControlPrefix = "quellvanz-sim-";
constexpr std::string_view kControlSuffix = ".ctl";
constexpr std::size_t kMaxLine = 1024;  // longer "commands" are garbage

}  // namespace

void Warn(std::string_view message)
{
    std::string line = "quellvanz-sim: ";
    line += message;
    line += '\n';
    platform::WriteStderr(line);
}

// ---------------------------------------------------------------------------

void LogFile::Open(const std::string& path)
{
    // Comes first, so a second Open does not leave the old file open, and an empty path ends
    // logging.
    Close();
    if (path.empty())
        return;
    std::string why;
    file_ = platform::OpenLog(path, why);
    // The warning is the only sign of failure; `file_` is kNoFile, so Line drops its text.
    if (file_ == platform::kNoFile)
        Warn("QUELLVANZ_SIM_LOG " + path + ": " + why + "; no log");
}

void LogFile::Close()
{
    platform::Close(file_);
    file_ = platform::kNoFile;
}

void LogFile::Line(double seconds, std::string_view text)
{
    if (file_ == platform::kNoFile)
        return;
    std::string line = FixedText(seconds, 3) + " ";
    line += text;
    line += '\n';
    platform::Append(file_, line);
}

// ---------------------------------------------------------------------------

bool ControlPath(std::string& path, std::string& why)
{
    std::string folder;
    if (!platform::ControlFolder(folder, why))
        return false;
    const std::string name =
        std::string(kControlPrefix) + WholeText(platform::ProcessId()) + std::string(kControlSuffix);
    path = platform::JoinPath(folder, name);
    return true;
}

bool ControlFile::Open(std::string& why)
{
    // Must run before `path_` and `identity_` are overwritten: it needs the old ones to remove the
    // old file.
    Close();
    if (!ControlPath(path_, why))
        return false;
    file_ = platform::CreateControlFile(path_, identity_, why);
    if (file_ == platform::kNoFile)
        return false;
    offset_ = 0;
    // Far enough back that the first Poll reads at once.
    lastPoll_ = -1e300;
    return true;
}

void ControlFile::Close()
{
    if (file_ == platform::kNoFile)
        return;
    platform::CloseAndRemove(file_, path_, identity_);
    file_ = platform::kNoFile;
}

std::vector<std::string> ControlFile::Poll(double now)
{
    std::vector<std::string> lines;
    if (file_ == platform::kNoFile || now - lastPoll_ < kPollSeconds)
        return lines;
    // Set before the file is looked at, so a failed read also waits the full interval.
    lastPoll_ = now;

    std::uint64_t size = 0;
    if (!platform::FileSize(file_, size))
        return lines;
    if (size < offset_)  // emptied by someone: read from the start
        offset_ = 0;
    if (size == offset_)
        return lines;

    // A plain file never makes a read wait; read what is there now, in
    // bounded bites.
    constexpr std::uint64_t kMaxRead = 64 * 1024;
    const std::uint64_t available = size - offset_;
    std::string text(static_cast<std::size_t>(available < kMaxRead ? available : kMaxRead), '\0');
    const long long n = platform::ReadAt(file_, offset_, text.data(), text.size());
    // The offset stays put, so the next Poll tries the same bytes again.
    if (n <= 0)
        return lines;
    text.resize(static_cast<std::size_t>(n));

    const auto lastEnd = text.rfind('\n');
    if (lastEnd == std::string::npos) {
        // Only a part line so far; wait for its end unless it is garbage.
        if (text.size() > kMaxLine) {
            Warn("control: over-long line ignored");
            offset_ += static_cast<std::uint64_t>(n);
        }
        return lines;
    }
    // After plug, a newline and err 3, the offset moves by 5; err 3 stays unread until its newline
    // arrives.
    offset_ += static_cast<std::uint64_t>(lastEnd + 1);
    std::size_t start = 0;
    while (start <= lastEnd) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace sim
