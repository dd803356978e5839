#include "app/activation.h"

#include <string>
#include <vector>

#include "common/numbers.h"
#include "device/library.h"
#include "measure/defaults.h"
#include "measure/device_call.h"

namespace app {

namespace {

// The channels' start settings, and the period lengths in their edits.
void SetDefaults(measure::State& s, measure::Controls& c)
{
    measure::SetChannelDefaults(s);
    for (int ch = 0; ch < measure::kChannels; ++ch)
        c.setPeriodText(ch, common::FloatToStr(s.Periodenlaenge_double[ch], s.FormatSettings));
}

// The entry points the library lacks, by name: missing entry point
// "install", or missing entry points "install", "USBClose".
std::string MissingEntryPoints(const std::vector<std::string>& missing)
{
    std::string names;
    for (const std::string& name : missing)
        names += (names.empty() ? "\"" : ", \"") + name + "\"";
    return (missing.size() > 1 ? "missing entry points " : "missing entry point ") + names;
}

void BindLibrary(measure::State& s, const MessageFunction& showError, const RefusalReport& reportRefusal)
{
    const std::string library = device::kLibraryName;
    const device::LoadResult load = device::LoadModule(s.SetupApiLib, library);
    s.Module = load.loaded;
    s.libraryFolder = load.from;
    if (!s.Module) {
        if (reportRefusal)
            reportRefusal(library + " not loaded: " + load.why);
        showError(kMissingLibraryMessage);
        return;
    }
    s.DLL = true;
    const device::Resolved resolved = device::ResolveEntryPoints(s.SetupApiLib);
    s.entry = resolved.entry;
    if (!resolved.missing.empty()) {
        // A library without all four entry points is not ours: it stays
        // loaded, but the program never calls it.
        if (reportRefusal)
            reportRefusal(library + " not bound: " + MissingEntryPoints(resolved.missing));
        s.DLL = false;
        device::UnloadSetupApi(s.entry);
        return;
    }
    double Reserve4 = 0.0;
    measure::CallDevice(s, s.entry.install, s.Reserve1, s.Reserve2, &s.Reserve3, &Reserve4, &s.Reserve5, &s.Reserve6,
                        &s.Reserve7);
}

}  // namespace

void FormActivate(measure::State& s, measure::Controls& c, const MessageFunction& showError,
                  const RefusalReport& reportRefusal)
{
    SetDefaults(s, c);
    BindLibrary(s, showError, reportRefusal);
    c.setTimerEnabled(true);
}

// The library is unbound once USBClose has returned: a USBClose that fails
// leaves it bound, so the readout goes on polling and the next close calls
// USBClose again. A tick or a second close let through by a message loop
// inside USBClose itself is held until the call has returned
// (ui/events/one_call_at_a_time.h), and after a close that went through the
// window's timer is off for good.
void FormClose(measure::State& s)
{
    if (!s.DLL)
        return;
    measure::CallDevice(s, s.entry.USBClose);
    s.DLL = false;
}

}  // namespace app
