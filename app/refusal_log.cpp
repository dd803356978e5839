/*
 * Appends by rewriting: the log is read whole, the new line added, and the newest lines written
 * over the truncated file.
 */
#include "app/refusal_log.h"

#include <fstream>
#include <vector>

namespace app {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

std::vector<std::string> ReadLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Binary mode keeps the CR of a CRLF ending; left in, each rewrite on Windows would add
        // another.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

void AppendLogLine(const fs::path& file, std::string line) noexcept
{
    try {
        for (char& c : line) {
            if (c == '\r' || c == '\n')
                c = ' ';
        }
        std::vector<std::string> lines = ReadLines(file);
        lines.push_back(std::move(line));
        // With 100 old lines and the new one, size is 101 and first is 1, so the oldest line drops
        // out.
        const std::size_t first = lines.size() > kRefusalLogLines ? lines.size() - kRefusalLogLines : 0;

        // If the folder cannot be made, the stream fails to open and the loop writes nothing.
        std::error_code ignored;
        fs::create_directories(file.parent_path(), ignored);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (std::size_t i = first; i < lines.size() && out; ++i)
            out << lines[i] << kLineEnd;
    } catch (...) {
        // No memory for the lines, or a path the system cannot take: the
        // program goes on without its log.
    }
}

}  // namespace app
