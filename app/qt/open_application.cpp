#include "app/qt/open_application.h"

#include "app/qt/fonts.h"
#include "common/fp.h"
#include "common/numbers.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace app {

namespace {

struct Message {
    QtMsgType type;
    std::string category;
    QString text;
};

// What Qt said while the application object was being made.
std::vector<Message>& Collected()
{
    static std::vector<Message> messages;
    return messages;
}

// What the platform plugins said first names the cause ("could not connect
// to display"); Qt's own fatal text only says that none could be loaded.
QString Cause(const QString& fatalText)
{
    for (const Message& m : Collected())
        if (m.category.rfind("qt.qpa", 0) == 0)
            return m.text;
    return fatalText.section(u'.', 0, 0);
}

// Qt's fatal message here means no platform could be opened: Qt would abort
// (and dump core) right after this.
void WhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        Collected().push_back({type, context.category ? context.category : "", text});
        return;
    }
    const QString cause = Cause(text);
    std::fprintf(stderr, "velmorix-demo: cannot open its window (%s): %s\n",
                 cause.simplified().toLocal8Bit().constData(), kNoDisplayAdvice);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

std::unique_ptr<ui::TApplication> OpenApplication(int& argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(WhileOpening);
    auto application = std::make_unique<ui::TApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const Message& m : Collected()) {
        QMessageLogContext context;
        context.category = m.category.c_str();
        previous(m.type, context, m.text);
    }
    Collected().clear();
    return application;
}

std::unique_ptr<ui::TApplication> StartUp(int& argc, char** argv, measure::State& state)
{
    common::fp::UseProgramControlWords();
    state.FormatSettings = common::GetFormatSettings();
    auto application = OpenApplication(argc, argv);
    LoadFonts();
    return application;
}

}  // namespace app
