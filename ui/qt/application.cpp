/*
 * Sets up the Qt application and shows failures in modal boxes. A handler's failure comes to
 * ShowException through the window's Dispatch, and one that gets past it is caught in notify. Both
 * box functions block in a nested event loop until the user answers, so timers and other events go
 * on arriving meanwhile.
 */
#include "ui/qt/application.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>

#include "ui/description/description.h"
#include "ui/events/error_text.h"
#include "ui/qt/hint_style.h"

namespace ui {

void ShowException(const std::exception_ptr& failure)
{
    const std::string title = ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                    QString::fromStdString(ErrorBoxText(FailureMessage(failure))), QMessageBox::Ok);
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
    // The application takes ownership of the style, and HintStyle of the Fusion style it wraps.
    setStyle(new HintStyle(QStyleFactory::create(QStringLiteral("Fusion")), Form1Window().hintDelayMs));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return true;
    }
}

}  // namespace ui
