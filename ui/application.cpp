/*
 * Turns exceptions from event handlers into a modal error box, so that the event loop can go on.
 * Dispatch guards a single handler and notify guards the delivery of an event; both hand the
 * caught exception to ShowException, which gets message, closing full stop and caption from the
 * helpers here. ShowErrorMessage shows the text it is given as it stands.
 */
#include "ui/application.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

#include <new>
#include <stdexcept>

namespace ui {

namespace {

// Tool tips appear 500 ms after the mouse comes to rest on a control.
class HintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QString MessageOf(const std::exception_ptr& failure)
{
    try {
        // std::bad_alloc derives from std::exception, so its handler must come first, or what()
        // would replace the German text.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Zu wenig Arbeitsspeicher");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

}  // namespace

bool Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

QString ErrorBoxText(const QString& message)
{
    // Only character codes are compared: "Ende?" (0x3F) becomes "Ende?.", while "Ende!" (0x21)
    // stays as it is, as does an empty message.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString ApplicationTitle(const QString& programFilePath)
{
    QString name = QFileInfo(programFilePath).fileName();
    // "/opt/MESSUNG.v2.exe" is cut to "MESSUNG" here and ends as "Messung".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void ShowException(const std::exception_ptr& failure)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()),
                    ErrorBoxText(MessageOf(failure)), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void ShowErrorMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The application takes ownership of the proxy style, and the proxy of its Fusion base.
    setStyle(new HintStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        // True reports the event as handled.
        return true;
    }
}

}  // namespace ui
