/*
 * Stores callbacks in the form that refer to `state`, which must outlive them; no refusal reporter
 * is passed on.
 */
#include "app/qt/window_events.h"

#include "app/activation.h"
#include "ui/qt/application.h"

namespace app {

void BindWindowEvents(ui::TForm1& form, measure::State& state)
{
    form.OnActivate = [&form, &state] {
        FormActivate(state, form, [](const std::string& text) { ui::ShowErrorMessage(QString::fromStdString(text)); });
    };
    form.OnClose = [&state] { FormClose(state); };
}

}  // namespace app
