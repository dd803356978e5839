/*
 * Registers wine's Tahoma files with Qt when no Tahoma family is listed; QFontDatabase needs the
 * application object to exist first.
 */
#include "app/qt/fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace app {

void LoadFonts()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

}  // namespace app
