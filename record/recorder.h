// The recorder: a device library that passes every call on to the real
// library unchanged and writes each one into a session file
// (session::Writer). Its own work in a call is two clock reads and a copy
// into memory; the writer's thread does the disk, and a disk error ends
// the recording, never the calls.
//
// It starts at its first call, not when it is loaded: on Windows no library
// may be loaded from inside DllMain. Then it reads its configuration
// (record/config.h), loads the real library with the program's own search
// (device/loader.h) and opens the session file. Where the real library is
// missing, refuses to load, lacks an entry point or is this recorder
// itself, the recorder is a library without a device (every read: all 40
// values 0, so state 0), and the file and one line on standard error say
// why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/library.h"
#include "device/sensorwert_adapter.h"
#include "session/session.h"

namespace record {

class Recorder {
public:
    // `own_sensorwert`: this recorder's exported sensorwert, by which a
    // library that turns out to be the recorder itself is told apart.
    explicit Recorder(const void* own_sensorwert) : own_sensorwert_(own_sensorwert) {}
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void install(double Reserve1, double Reserve2, double* Reserve3, double* Reserve4, double* Reserve5,
                 double* Reserve6, double* Reserve7);
    void sensorwert(device::SensorwertRefs refs);
    // Passes the call on, records it and closes the session file: the
    // program calls it once, at its end.
    void USBClose();
    void Ref_punkt_anfahren(double Kanal);

    // The process ends without destructors that may wait (Windows' DLL
    // detach at process exit, where the writer's thread is gone already):
    // the file stays as it is, as after a crash.
    void Abandon() noexcept;

private:
    struct Began {
        std::int64_t monotonic_ns;
        std::int64_t utc_ns;
    };
    void StartOnce();
    void Start();
    void LoadReal(const std::string& library, std::vector<std::string>& notes);
    void OpenFile(const std::string& pattern, const session::Header& header, std::vector<std::string>& notes);
    Began Now() const noexcept;
    void Add(session::Call& call, const Began& began) noexcept;

    const void* own_sensorwert_;
    std::mutex start_mutex_;
    bool started_ = false;
    device::EntryPoints real_{};  // all four, or none: a library without a device
    std::filesystem::path real_path_;
    std::int64_t origin_ns_ = 0;  // the monotonic clock at the start of the recording
    std::mutex writer_mutex_;
    std::unique_ptr<session::Writer> writer_;
};

}  // namespace record
