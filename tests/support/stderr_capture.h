// Everything a test process writes to standard error while a StderrCapture
// lives, through the C library or straight to the system's handle.
#pragma once

#ifdef _WIN32
#include <io.h>
#define VELMORIX_DUP _dup
#define VELMORIX_DUP2 _dup2
#define VELMORIX_CLOSE _close
#define VELMORIX_FILENO _fileno
#else
#include <unistd.h>
#define VELMORIX_DUP dup
#define VELMORIX_DUP2 dup2
#define VELMORIX_CLOSE close
#define VELMORIX_FILENO fileno
#endif

#include <algorithm>
#include <cstdio>
#include <string>

namespace velmorix_test {

class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        saved_ = VELMORIX_DUP(2);
        file_ = std::tmpfile();
        // On Windows this also makes the file the process's standard error
        // handle (what GetStdHandle gives).
        VELMORIX_DUP2(VELMORIX_FILENO(file_), 2);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        VELMORIX_DUP2(saved_, 2);
        VELMORIX_CLOSE(saved_);
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() const
    {
        std::fflush(stderr);
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }
    long Lines() const
    {
        const std::string text = Text();
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace velmorix_test

#undef VELMORIX_DUP
#undef VELMORIX_DUP2
#undef VELMORIX_CLOSE
#undef VELMORIX_FILENO
