// A shared library opened by a test by its path, on Linux (dlopen) and on
// Windows (LoadLibraryW), with its exported functions looked up by name.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <stdexcept>
#include <string>

namespace velmorix_test {

class DynamicLibrary {
public:
    // Opens the library; a library the process has loaded already (the
    // program under test loaded it) is the same image, not a second copy.
    explicit DynamicLibrary(const std::string& path)
    {
#ifdef _WIN32
        const std::wstring wide(path.begin(), path.end());
        handle_ = LoadLibraryW(wide.c_str());
        if (handle_ == nullptr)
            throw std::runtime_error("cannot open " + path + " (error " + std::to_string(GetLastError()) + ")");
#else
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr)
            throw std::runtime_error(dlerror());
#endif
    }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The exported function `name` as a pointer of type F, or null.
    template <typename F>
    F find(const char* name) const
    {
#ifdef _WIN32
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(handle_, name)));
#else
        return reinterpret_cast<F>(dlsym(handle_, name));
#endif
    }

    // As find, but a missing function is an error of the test.
    template <typename F>
    F get(const char* name) const
    {
        const F f = find<F>(name);
        if (f == nullptr)
            throw std::runtime_error(std::string("missing ") + name);
        return f;
    }

    // Releases this reference; the image goes when no other holds it.
    void close()
    {
#ifdef _WIN32
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
        handle_ = nullptr;
    }

private:
#ifdef _WIN32
    HMODULE handle_ = nullptr;
#else
    void* handle_ = nullptr;
#endif
};

}  // namespace velmorix_test
