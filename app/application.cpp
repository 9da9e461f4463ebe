#include "app/application.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The images and fonts are compiled into the window's static library, which
// must register them itself.
static void InitImages() { Q_INIT_RESOURCE(images); }

namespace eph {

void SetUpApplication(QApplication& app)
{
    InitImages();
    // Qt's French texts: compiled in on Windows, the system's on Linux.
    auto* translator = new QTranslator(&app);
    const QLocale french(QLocale::French, QLocale::France);
    for (const QString& folder : {QStringLiteral(":/i18n"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QApplication::installTranslator(translator);
            break;
        }
    }
    // The window speaks French whatever the system's language: the file
    // dialog's file types and, written again for Qt's file list
    // (FileDetailsInProgramLanguage), its sizes, dates and folders
    // ("Dossier"); the dialogs' numbers and dates. The document's numbers keep the user's regional
    // settings, read apart (RegionalSettings::System()).
    if (QLocale::system().language() != QLocale::French) QLocale::setDefault(french);
    // Calibri where installed, else Carlito, which has the same metrics: the
    // system's, or the copy compiled into the Windows program.
    for (const QString& face : QDir(QStringLiteral(":/fonts")).entryList(QDir::Files))
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + face);
    QFont::insertSubstitution(QStringLiteral("Calibri"), QStringLiteral("Carlito"));
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(10);
    QApplication::setFont(font);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/ephemerides.svg")));
}

}  // namespace eph
