// Control side of the tests' recording device library, reached through
// dlsym on the library the program loaded.
#pragma once

#include <dlfcn.h>

#include <array>
#include <stdexcept>
#include <string>

// sensorwert's values in call order: 12 readings, 12 reference statuses,
// 12 error codes, connection state, USB version, product id, reserve.
inline constexpr int kRecorderValues = 40;

#ifndef RECORDER_LIBRARY_SIDE
class RecorderControl {
public:
    // The library as the program loaded it (same file, same image).
    explicit RecorderControl(const std::string& path)
    {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle_)
            handle_ = dlopen(path.c_str(), RTLD_NOW);
        if (!handle_)
            throw std::runtime_error("cannot open " + path);
    }

    void reset() { call<void (*)()>("recorder_reset")(); }
    void setValues(const std::array<double, kRecorderValues>& v)
    {
        call<void (*)(const double*)>("recorder_set_values")(v.data());
    }
    void setDelayMs(int ms) { call<void (*)(int)>("recorder_set_delay_ms")(ms); }
    int count(const char* entryPoint) { return call<int (*)(const char*)>("recorder_count")(entryPoint); }
    double installArg(int i) { return call<double (*)(int)>("recorder_install_arg")(i); }
    double refChannel(int i) { return call<double (*)(int)>("recorder_ref_channel")(i); }

private:
    template <typename F>
    F call(const char* name)
    {
        void* f = dlsym(handle_, name);
        if (!f)
            throw std::runtime_error(std::string("missing ") + name);
        return reinterpret_cast<F>(f);
    }
    void* handle_;
};
#endif
