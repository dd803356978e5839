/*
 * Stores callbacks in the form that refer to it and to `state`, which must outlive them; refusals
 * go to ReportRefusedLibrary.
 */
#include "app/win32/window_events.h"

#include "app/activation.h"
#include "app/win32/refusal_report.h"

namespace app {

void BindWindowEvents(ui::TForm1& form, measure::State& state)
{
    form.OnActivate = [&form, &state] {
        FormActivate(
            state, form, [&form](const std::string& text) { form.showErrorMessage(text); }, ReportRefusedLibrary);
    };
    form.OnClose = [&state] { FormClose(state); };
}

}  // namespace app
