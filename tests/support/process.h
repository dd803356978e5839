// A second program started by a test, running beside it until it ends, and
// a script run to its end.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace velmorix_test {

class ChildProcess {
public:
    // Starts `program` with `arguments`; it inherits this process's
    // environment as it is now.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<const char*> argv;
        for (const std::string& argument : all)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
#ifdef _WIN32
        id_ = _spawnv(_P_NOWAIT, program.c_str(), argv.data());
        if (id_ == -1)
            throw std::runtime_error("cannot start " + program);
#else
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
            throw std::runtime_error("cannot start " + program);
        id_ = pid;
#endif
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        if (id_ != -1)
            Wait();
    }

    // Waits for the end; the exit status, or -1 when it did not exit normally.
    int Wait()
    {
        int status = -1;
#ifdef _WIN32
        if (_cwait(&status, id_, 0) == -1)
            status = -1;
#else
        int raw = 0;
        if (waitpid(static_cast<pid_t>(id_), &raw, 0) == static_cast<pid_t>(id_) && WIFEXITED(raw))
            status = WEXITSTATUS(raw);
#endif
        id_ = -1;
        return status;
    }

private:
    intptr_t id_ = -1;
};

// The folder of this test program.
inline std::filesystem::path ProgramFolder()
{
#ifdef _WIN32
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

// Runs the shell script `script` (a relative one beside this test program)
// with `arguments`, its error output dropped, through the platform's shell:
// sh, or cmd for a .cmd script on Windows. Returns its exit status, or -1
// when it did not exit normally.
inline int RunScript(const std::filesystem::path& script, const std::string& arguments)
{
    const std::filesystem::path path = script.is_relative() ? ProgramFolder() / script : script;
#ifdef _WIN32
    // cmd /c drops the outermost quotes: quote the whole line once more.
    return std::system(("\"\"" + path.string() + "\" " + arguments + " 2>nul\"").c_str());
#else
    const int status = std::system(("sh '" + path.string() + "' " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace velmorix_test
