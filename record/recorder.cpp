/*
 * Stands between the host program and the real library. The first call to an entry point runs
 * Start, which reads the settings, loads the library and opens the session file; after that each
 * call is timed, passed on and handed to the writer. A step of Start that fails leaves a note, and
 * the calls still return: without the library nothing is passed on, without the file nothing is
 * recorded. real_ is filled under start_mutex_ before a call can use it, while writer_mutex_
 * guards writer_ between calls and its closing.
 */
#include "record/recorder.h"

#include <chrono>
#include <cstring>

#include "common/fp.h"
#include "device/loader.h"
#include "record/config.h"
#include "record/platform.h"

#ifndef VELMORIX_VERSION
// Has to be a string literal, since Start joins it to its neighbours at compile time.
#define VELMORIX_VERSION "0"
#endif

namespace record {

namespace {

namespace fs = std::filesystem;

std::int64_t Nanoseconds(auto duration)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

// The configuration: QUELLVANZ_RECORD, else quellvanz-record.conf beside the
// recorder. False with the reason when neither gives one that reads.
bool ReadSettings(const fs::path& own_folder, Settings& settings, std::string& why)
{
    // A variable that is set decides alone: if it does not parse, the start reports that and the
    // file beside the recorder is not tried.
    if (const auto text = platform::Environment(std::string(kVariable).c_str())) {
        if (ParseItems(*text, settings, why))
            return true;
        why = std::string(kVariable) + ": " + why;
        return false;
    }
    const fs::path conf = own_folder / std::string(kConfigFileName);
    std::error_code error;
    // Without a known folder conf would be a bare relative name and would be looked up in the
    // current directory.
    if (own_folder.empty() || !fs::is_regular_file(conf, error)) {
        why = "neither " + std::string(kVariable) + " nor " + platform::Utf8Of(conf) + " is there";
        return false;
    }
    const auto size = fs::file_size(conf, error);
    // A larger file is refused before it is opened, which bounds the buffer that takes it whole.
    constexpr std::uintmax_t kMaxConf = 64 * 1024;
    std::FILE* file = error || size > kMaxConf ? nullptr :
#ifdef _WIN32
                                               _wfopen(conf.wstring().c_str(), L"rb");
#else
                                               std::fopen(conf.c_str(), "rb");
#endif
    if (file == nullptr) {
        why = platform::Utf8Of(conf) + ": cannot be read";
        return false;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    // Cut to what was really read, so that no zero bytes reach the parser if the file has shrunk
    // meanwhile.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    if (ParseLines(text, settings, why))
        return true;
    why = platform::Utf8Of(conf) + ": " + why;
    return false;
}

// A path from the configuration: an absolute one as it is, a relative one
// from the recorder's own folder (never from the current directory, which
// is whatever folder the program was started in).
fs::path FromOwnFolder(const fs::path& own_folder, const std::string& text)
{
    const fs::path path = platform::PathOf(text);
    return path.is_absolute() ? path : own_folder / path;
}

// A bare name is left to the system's library search; anything else is a path for FromOwnFolder.
// The colon counts as well, so "C:x.dll" is not bare.
bool IsBareName(const std::string& text) { return text.find_first_of("/\\:") == std::string::npos; }

// The file, or, when a file is there already, name-2.ext, name-3.ext, ...:
// a recording is never written over. (What is not a plain file, a device
// such as /dev/null, is taken as it is.)
fs::path FreeName(const fs::path& wanted)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::status(wanted, error)))
        return wanted;
    // Counts up from 2 until a name is free: with run.qvs and run-2.qvs there, the result is
    // run-3.qvs. The parts are joined in the platform's native characters, which avoids a
    // conversion on Windows.
    for (int n = 2;; ++n) {
        fs::path other = wanted;
        other.replace_filename(wanted.stem().native() + platform::PathOf("-" + std::to_string(n)).native() +
                               wanted.extension().native());
        if (!fs::exists(other, error))
            return other;
    }
}

}  // namespace

// The steady clock, counted from origin_ns_, gives offsets and durations that a change of the
// system time cannot disturb; the system clock gives the time of day. Only meaningful once Start
// has set origin_ns_.
Recorder::Began Recorder::Now() const noexcept
{
    return {Nanoseconds(std::chrono::steady_clock::now().time_since_epoch()) - origin_ns_,
            Nanoseconds(std::chrono::system_clock::now().time_since_epoch())};
}

void Recorder::StartOnce()
{
    // Held while Start runs, so a second thread's first call waits until real_ is complete instead
    // of finding it half filled.
    std::lock_guard lock(start_mutex_);
    if (started_)
        return;
    // Set before the attempt, so a start that fails is not tried again at each call.
    started_ = true;
    // Whatever the real library's initialisation does to the floating-point
    // control words, the caller's come back, as the program's loader does
    // for a library it loads itself.
    const common::fp::ControlWords caller = common::fp::GetControlWords();
    // No exception may leave through the C entry points, and catching it here also lets the
    // control words be restored after a failure.
    try {
        Start();
    } catch (...) {
        platform::Say("not started: out of memory");
    }
    common::fp::SetControlWords(caller);
}

void Recorder::Start()
{
    origin_ns_ = Nanoseconds(std::chrono::steady_clock::now().time_since_epoch());
    session::Header header;
    header.start_utc_ns = Nanoseconds(std::chrono::system_clock::now().time_since_epoch());
    header.program = "quellvanz recorder " VELMORIX_VERSION " in " + platform::HostProgramPath();
    header.host = session::HostName();
    // 10,000,000 ns are 10 ms.
    header.tick_interval_ns = 10'000'000;

    const std::string own = platform::OwnPath();
    const fs::path own_folder = own.empty() ? fs::path() : platform::PathOf(own).parent_path();
    // The notes are collected because the writer does not exist until the end of the start; they
    // are then both said and written to the session.
    std::vector<std::string> notes;
    Settings settings;
    std::string why;
    const bool configured = ReadSettings(own_folder, settings, why);
    if (!configured)
        notes.push_back("no configuration: " + why);
    else if (settings.library.empty())
        notes.push_back("library missing: no library= in the configuration");
    else
        LoadReal(IsBareName(settings.library) ? settings.library
                                              : platform::Utf8Of(FromOwnFolder(own_folder, settings.library)),
                 notes);

    // Has to come before OpenFile, because the header is handed over when the writer is opened.
    if (real_.sensorwert != nullptr)
        session::DescribeLibrary(real_path_, header);

    // Without a configuration the note above already gives the cause, so no second one is added.
    if (settings.file.empty()) {
        if (configured)
            notes.push_back("nothing recorded: no file= in the configuration");
    } else
        OpenFile(platform::Utf8Of(FromOwnFolder(own_folder, ExpandFileName(settings.file, header.start_utc_ns))),
                 header, notes);

    for (const std::string& note : notes) {
        platform::Say(note);
        if (writer_)
            writer_->Note(note);
    }
}

void Recorder::LoadReal(const std::string& library, std::vector<std::string>& notes)
{
    std::string why;
    std::string from;
    const device::ModuleHandle module = device::OpenLibrary(library, why, from);
    if (module == 0) {
        notes.push_back("library missing: " + library + ": " + why);
        return;
    }
    // For a name found by the system's search, the folder it came from is put in front, so that
    // the header and the notes name the actual file.
    real_path_ = IsBareName(library) && !from.empty() ? platform::PathOf(from) / platform::PathOf(library)
                                                      : platform::PathOf(library);
    // Filled in the order of kEntryPointNames; the fixed indices below rely on install,
    // sensorwert, USBClose and Ref_punkt_anfahren being 0 to 3.
    void* found[device::kEntryPointNames.size()] = {};
    std::string missing;
    for (std::size_t i = 0; i < device::kEntryPointNames.size(); ++i) {
        std::string symbol_why;
        found[i] = device::FindEntryPoint(module, device::kEntryPointNames[i], symbol_why);
        // The search goes on after a miss, so that one note can name all the missing entry points.
        if (found[i] == nullptr)
            missing += std::string(missing.empty() ? "" : ", ") + device::kEntryPointNames[i];
    }
    // All or nothing: real_ is left unset even when only one function is missing, so a library is
    // never used in part.
    if (!missing.empty()) {
        notes.push_back("library without entry point " + missing + ": " + platform::Utf8Of(real_path_));
        return;
    }
    if (found[1] == own_sensorwert_) {
        // Calling it would call this recorder again, for ever.
        notes.push_back("library refused: " + platform::Utf8Of(real_path_) + " is this recorder itself");
        return;
    }
    // Stays loaded until the process ends, as the program leaves a library.
    real_.install = reinterpret_cast<qv_install_fn>(found[0]);
    real_.sensorwert = reinterpret_cast<qv_sensorwert_fn>(found[1]);
    real_.USBClose = reinterpret_cast<qv_USBClose_fn>(found[2]);
    real_.Ref_punkt_anfahren = reinterpret_cast<qv_Ref_punkt_anfahren_fn>(found[3]);
}

void Recorder::OpenFile(const std::string& wanted, const session::Header& header, std::vector<std::string>& notes)
{
    const fs::path file = FreeName(platform::PathOf(wanted));
    std::string why;
    // Opened before the lock is taken, which is then held only for the handover.
    auto writer = session::Writer::Open(file, header, why);
    if (!writer) {
        notes.push_back("nothing recorded: " + platform::Utf8Of(file) + ": " + why);
        return;
    }
    std::lock_guard lock(writer_mutex_);
    writer_ = std::move(writer);
}

// Stamps the call with its start times and gives it to the writer. When no file was opened, or
// USBClose has already ended the recording, the call is dropped.
void Recorder::Add(session::Call& call, const Began& began) noexcept
{
    call.began_ns = began.monotonic_ns;
    call.began_utc_ns = began.utc_ns;
    std::lock_guard lock(writer_mutex_);
    if (writer_)
        writer_->Add(call);
}

void Recorder::install(double Reserve1, double Reserve2, double* Reserve3, double* Reserve4, double* Reserve5,
                       double* Reserve6, double* Reserve7)
{
    StartOnce();
    session::Call call;
    call.entry = session::Entry::install;
    // Only the two numbers passed by value are recorded; the five pointers are passed on but not
    // read here.
    call.args = {Reserve1, Reserve2};
    // Taken after StartOnce, so the time spent loading the library does not count towards the
    // first call.
    const Began began = Now();
    if (real_.install != nullptr)
        real_.install(Reserve1, Reserve2, Reserve3, Reserve4, Reserve5, Reserve6, Reserve7);
    call.took_ns = Now().monotonic_ns - began.monotonic_ns;
    Add(call, began);
}

// Every pointer in r must be valid: all are read for the record, and without a real library all
// are written first.
void Recorder::sensorwert(device::SensorwertRefs r)
{
    StartOnce();
    session::Call call;
    call.entry = session::Entry::sensorwert;
    const Began began = Now();
    if (real_.sensorwert != nullptr)
        real_.sensorwert(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14],
                         r[15], r[16], r[17], r[18], r[19], r[20], r[21], r[22], r[23], r[24], r[25], r[26], r[27],
                         r[28], r[29], r[30], r[31], r[32], r[33], r[34], r[35], r[36], r[37], r[38], r[39]);
    else
        for (double* value : r)
            std::memset(value, 0, sizeof *value);  // a library without a device: state 0
    // Measured before the values are copied, so the copying is not counted as the library's time.
    call.took_ns = Now().monotonic_ns - began.monotonic_ns;
    // Bit for bit: a copy through a floating-point register could quiet a
    // signalling NaN (the x87 of a 32-bit build does).
    for (std::size_t i = 0; i < r.size(); ++i)
        std::memcpy(&call.values[i], r[i], sizeof(double));
    Add(call, began);
}

void Recorder::USBClose()
{
    StartOnce();
    session::Call call;
    call.entry = session::Entry::USBClose;
    const Began began = Now();
    if (real_.USBClose != nullptr)
        real_.USBClose();
    call.took_ns = Now().monotonic_ns - began.monotonic_ns;
    // Added before the writer is taken away, so that the close itself still appears in the
    // recording.
    Add(call, began);
    std::unique_ptr<session::Writer> closing;
    {
        std::lock_guard lock(writer_mutex_);
        // Moved out under the lock, so that another thread's Add finds no writer and returns
        // instead of waiting for the file to be finished. started_ stays set, so later calls are
        // still passed on but open no new file.
        closing = std::move(writer_);
    }
    closing.reset();  // the last block written, outside the lock
}

void Recorder::Ref_punkt_anfahren(double Kanal)
{
    StartOnce();
    session::Call call;
    call.entry = session::Entry::Ref_punkt_anfahren;
    // This entry point has one argument; the second place is filled with zero.
    call.args = {Kanal, 0.0};
    const Began began = Now();
    if (real_.Ref_punkt_anfahren != nullptr)
        real_.Ref_punkt_anfahren(Kanal);
    call.took_ns = Now().monotonic_ns - began.monotonic_ns;
    Add(call, began);
}

// Gives up the writer without destroying it, since its destructor would finish the file. The
// object is left to the ending process, and calls after this are not recorded.
void Recorder::Abandon() noexcept
{
    std::lock_guard lock(writer_mutex_);
    (void)writer_.release();
}

}  // namespace record
