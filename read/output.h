// Where the records go: standard output, or a file that is appended to and
// never truncated unless asked. Every record is flushed as it is written,
// and a write that fails is reported, never passed over.
#pragma once

#include <cstdio>
#include <string>

namespace reader {

class Output {
public:
    Output() = default;
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Opens `path` for appending (empty: standard output); `force` starts the
    // file anew. `csvHeader`, when not empty, is the first line the file must
    // have: an empty file gets it, a file that begins with another line is
    // refused (its columns would not match). The header goes out with the
    // first record. Returns 0, or the exit status
    // with the reason in `why`: 2 refused, 1 could not be opened.
    int open(const std::string& path, bool force, const std::string& csvHeader, std::string& why);

    // Writes and flushes; false with the reason in `why` when it failed.
    bool write(const std::string& text, std::string& why);
    // The reader of a pipe has gone: the last write failed with EPIPE.
    bool readerGone() const { return readerGone_; }
    bool isTerminal() const;
    // Closes a file; false with the reason when its last data did not reach it.
    bool close(std::string& why);

private:
    std::FILE* file_ = nullptr;
    bool own_ = false;
    std::string name_ = "standard output";
    bool readerGone_ = false;
    bool failed_ = false;
    std::string pendingHeader_;
};

}  // namespace reader
