#include "app/activation.h"

#include "common/numbers.h"
#include "device/library.h"

namespace app {

namespace {

void SetChannelDefaults(measure::State& s, measure::Controls& c)
{
    for (int ch = 0; ch < measure::kChannels; ++ch)
        s.Nachkommastellen[ch] = 3;
    // Channel 1 is usually a glass scale with a fine period; the others
    // start at one period per unit.
    s.Periodenlaenge_double[0] = 0.001;
    for (int ch = 1; ch < measure::kChannels; ++ch)
        s.Periodenlaenge_double[ch] = 1.0;
    for (int ch = 0; ch < measure::kChannels; ++ch)
        c.setPeriodText(ch, common::FloatToStr(s.Periodenlaenge_double[ch]));
    for (int ch = 0; ch < measure::kChannels; ++ch)
        s.Refverschiebung_double[ch] = 0.0;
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
    s.Module = device::LoadModule(s.SetupApiLib, kLibraryName);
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
    SetChannelDefaults(s, c);
    BindLibrary(s, showError);
    c.setTimerEnabled(true);
}

void FormClose(measure::State& s)
{
    if (s.DLL)
        device::CallEntryPoint(s.entry.USBClose);
}

}  // namespace app
