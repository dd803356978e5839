#include "app/activation.h"

#include "common/numbers.h"
#include "device/library.h"
#include "measure/defaults.h"

namespace app {

namespace {

// The channels' start settings, and the period lengths in their edits.
void SetDefaults(measure::State& s, measure::Controls& c)
{
    measure::SetChannelDefaults(s);
    for (int ch = 0; ch < measure::kChannels; ++ch)
        c.setPeriodText(ch, common::FloatToStr(s.Periodenlaenge_double[ch]));
}

// Resolves the four entry points; all or none.
bool ResolveEntryPoints(measure::State& s)
{
    bool Result2 = true;
    device::EntryPoints& e = s.entry;
    e.install = reinterpret_cast<qv_install_fn>(
        device::GetModuleSymbolEx(s.SetupApiLib, "install", Result2));
    e.sensorwert = reinterpret_cast<qv_sensorwert_fn>(
        device::GetModuleSymbolEx(s.SetupApiLib, "sensorwert", Result2));
    e.USBClose = reinterpret_cast<qv_USBClose_fn>(
        device::GetModuleSymbolEx(s.SetupApiLib, "USBClose", Result2));
    e.Ref_punkt_anfahren = reinterpret_cast<qv_Ref_punkt_anfahren_fn>(
        device::GetModuleSymbolEx(s.SetupApiLib, "Ref_punkt_anfahren", Result2));
    return Result2;
}

void BindLibrary(measure::State& s, const MessageFunction& showError)
{
    s.Module = device::LoadModule(s.SetupApiLib, device::kLibraryName);
    if (!s.Module) {
        showError(kMissingLibraryMessage);
        return;
    }
    s.DLL = true;
    if (!ResolveEntryPoints(s)) {
        // A library without all four entry points is not ours: it stays
        // loaded, but the program never calls it.
        s.DLL = false;
        device::UnloadSetupApi(s.entry);
        return;
    }
    double Reserve4 = 0.0;
    device::CallEntryPoint(s.entry.install, s.Reserve1, s.Reserve2, &s.Reserve3, &Reserve4, &s.Reserve5,
                           &s.Reserve6, &s.Reserve7);
}

}  // namespace

void FormActivate(measure::State& s, measure::Controls& c, const MessageFunction& showError)
{
    SetDefaults(s, c);
    BindLibrary(s, showError);
    c.setTimerEnabled(true);
}

void FormClose(measure::State& s)
{
    if (s.DLL)
        device::CallEntryPoint(s.entry.USBClose);
}

}  // namespace app
