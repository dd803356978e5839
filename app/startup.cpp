/*
 * Joins window events to start-up and shutdown through callbacks that refer to the caller's form
 * and state, and registers fonts, which needs the application object first.
 */
#include "app/startup.h"

#include <QFile>
#include <QFontDatabase>

#include "app/activation.h"
#include "ui/application.h"

namespace app {

void BindWindowEvents(ui::TForm1& form, measure::State& state)
{
    form.OnActivate = [&form, &state] {
        // No refusal report is passed, so a library lacking entry points is refused without a
        // message.
        FormActivate(state, form, [](const std::string& text) {
            ui::ShowErrorMessage(QString::fromStdString(text));
        });
    };
    form.OnClose = [&state] { FormClose(state); };
}

void LoadFonts()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

}  // namespace app
