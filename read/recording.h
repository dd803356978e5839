// --record FILE: every call the reader makes into the device library, in a
// session file (docs/session-format.md), through the State's observer of
// calls. The file is made before the device is opened; its header names the
// library, which is known only once it is bound, so the calls until then
// (install) wait in memory for the writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "measure/state.h"
#include "session/session.h"

namespace reader {

class Recording {
public:
    // Makes the file, so that one that cannot be made ends the run before
    // the device is opened; false with the reason.
    bool Prepare(const std::string& path, bool force, std::string& why);
    // From now on every call into the library through `s` is noted; the
    // recording's clock starts here.
    void Watch(measure::State& s);
    void Note(const std::string& text);
    // Opens the writer with the header of the library bound to `s` (none
    // when it is not loaded) and hands it what came so far.
    bool Start(const measure::State& s, const std::string& program, std::int64_t tickIntervalNs, std::string& why);
    // Writes the last block; false when the recording ended early (the
    // writer has said why).
    bool Finish();

private:
    static void Seen(void* context, const measure::DeviceCall& call);

    std::filesystem::path path_;
    std::int64_t startNs_ = 0;     // steady_clock, at Watch
    std::int64_t startUtcNs_ = 0;  // UTC, at Watch
    std::unique_ptr<session::Writer> writer_;
    std::vector<session::Reader::Item> early_;  // before Start
    bool failed_ = false;
};

}  // namespace reader
