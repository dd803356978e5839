// The state of the running program: the channel slots the device library
// writes, the per-channel settings of the eight display channels, the device
// identification and header texts, the number settings and the library
// binding.
//
// Families of eight or twelve are arrays indexed from 0: index ch holds
// channel (or slot) ch + 1, so Periodensensorwert[3] is slot 4.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/numbers.h"
#include "device/library.h"
#include "measure/shown.h"

namespace measure {

inline constexpr int kSlots = 12;  // display channels 1..8 use slots 1..8; 9..12 are read and never used

template <int Count, typename T = double>
using PerChannel = std::array<T, Count>;

// Everything the channel evaluation's result depends on, as bits, so that 0
// and -0 differ and a NaN equals itself, as they do for the evaluation.
struct EvaluationInputs {
    // Per display channel: the reading, reference status and code of the read,
    PerChannel<kChannels, std::uint64_t> reading{}, reference{}, code{};
    // and the channel's settings.
    PerChannel<kChannels, std::uint64_t> periodLength{}, referenceShift{}, zeroOffset{};
    PerChannel<kChannels, std::int32_t> decimalPlaces{};
    std::uint64_t productId = 0;
    char32_t decimalSeparator = 0;
    friend bool operator==(const EvaluationInputs&, const EvaluationInputs&) = default;
};

// What the last complete evaluation started from, and the working values it
// left in slots 1..8. Not valid while there is none that a tick could repeat.
struct LastEvaluation {
    bool valid = false;
    EvaluationInputs inputs{};
    PerChannel<kChannels> working{};
};

// A channel's value text and what it was made from, so that a value that
// stays as it was is not formatted again: making the text costs more than
// the rest of a tick together, and a still display should cost next to
// nothing.
struct ValueText {
    std::uint64_t value = 0;  // the bits, so that no value is compared as a number
    std::int32_t digits = -1;
    char32_t separator = 0;
    std::string text;
};

// One call into the device library as it passed, for whoever watches the
// calls (the console reader's --record): the entry point, when it began
// (on the program's clock, clocks::NowNs, and in UTC) and how long it took, its arguments
// by value and, for sensorwert, the 40 values it wrote, as bits.
enum class DeviceEntry : std::uint8_t { install = 1, sensorwert = 2, Ref_punkt_anfahren = 3, USBClose = 4 };
struct DeviceCall {
    DeviceEntry entry = DeviceEntry::sensorwert;
    std::int64_t beganNs = 0;     // clocks::NowNs()
    std::int64_t beganUtcNs = 0;  // ns since 1970-01-01
    std::int64_t tookNs = 0;
    std::array<double, 2> args{};     // install's two, Ref_punkt_anfahren's channel
    std::array<double, 40> values{};  // sensorwert's, in its order
};

// Told of every call into the library once it has returned, or has failed
// (CallDevice); nothing is told while `seen` is null.
struct DeviceCallObserver {
    void (*seen)(void* context, const DeviceCall& call) = nullptr;
    void* context = nullptr;
};

struct State {
    // Channel slots, written by the library in every read. For slots 1..8 the
    // reading is also the display channel's working value: the evaluation
    // turns it in place into the value shown.
    PerChannel<kSlots> Periodensensorwert{};
    PerChannel<kSlots> ref_angefahren{};
    PerChannel<kSlots> Fehlersensor{};

    // Per-channel settings.
    PerChannel<kChannels> Periodenlaenge_double{};   // period length
    PerChannel<kChannels> Refverschiebung_double{};  // reference shift
    PerChannel<kChannels> nullpunkt{};               // zero offset
    PerChannel<kChannels, std::int32_t> Nachkommastellen{};
    PerChannel<kChannels, std::string> Zaehler_str{};  // value text last shown
    PerChannel<kChannels> Zaehler_double{};            // the value it was made from

    // True while the channel's working value is a bare reading that no
    // evaluation has scaled yet: set by every read, cleared when the
    // evaluation scales the channel. A tick that finds the device not
    // connected reads the slots but does not evaluate them, so they keep the
    // library's raw readings; zeroing a channel then would subtract a number
    // that was never shown from the offset. The zero command leaves the
    // offset alone while this is set.
    PerChannel<kChannels, bool> Periodensensorwert_roh{};

    // Lets a still display skip its evaluation (EvaluateChannelsUnlessUnchanged).
    LastEvaluation lastEvaluation;
    // The last value text made per channel (EvaluateChannels).
    PerChannel<kChannels, ValueText> valueText{};
    // What the window shows, noted with every write to it (measure/shown.h).
    Shown shown = StartShown();

    // Device identification and header.
    double PID = 0.0;
    std::string USB_Geraet;
    std::string USB_Version_str;
    std::string HexString;
    std::string USB_ID_Str;
    std::int32_t mUSB_Device_verbunden1 = 0;  // long bool: 0 or -1

    // The number settings every number text and parse of the program uses:
    // the user's regional settings (common::GetFormatSettings), taken before
    // the window exists and again when the user changes them.
    common::TFormatSettings FormatSettings;

    // Library binding.
    device::ModuleHandle SetupApiLib = 0;
    bool Module = false;
    std::string libraryFolder;  // the folder the library was loaded from ("" while none is)
    bool DLL = false;
    device::EntryPoints entry;  // install, sensorwert, USBClose, Ref_punkt_anfahren
    // True while a call into the library is on the stack (CallDevice): a
    // library may let the window's events through inside its calls, and the
    // window holds them until the call has returned.
    bool inDeviceCall = false;
    // Whoever watches the calls into the library (none by default).
    DeviceCallObserver callObserver;

    // Reserve arguments of the library calls; never read.
    double Reserve1 = 0.0, Reserve2 = 0.0, Reserve3 = 0.0, Reserve4 = 0.0;
    double Reserve5 = 0.0, Reserve6 = 0.0, Reserve7 = 0.0;
};

}  // namespace measure
