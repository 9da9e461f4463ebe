// ephemerides: the desktop program. Paste or open an ephemeris table, see
// what was recognised, and send it to Mesurane.

#include "app/application.h"
#include "app/main_form.h"
#include "app/user_dialogs.h"
#include "transfer/link/link_place.h"
#include "transfer/link/platform.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

using namespace eph;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ephemerides"));
    QApplication::setApplicationVersion(QStringLiteral(EPH_VERSION));
    SetUpApplication(app);

    const RegionalSettings rs = RegionalSettings::System();
    QtUserDialogs dialogs;
    const WebPages pages{QUrl(QStringLiteral(EPH_IMCCE_HOST "/forms/ephemeris")), QUrl(QStringLiteral(EPH_UPDATE_URL))};
    const std::unique_ptr<QSettings> registry = OpenUserSettings();
    TMainForm MainForm(rs, dialogs, pages, LinkPlace::OfThisUser(*registry));
    MainForm.show();

    // A file named on the command line is opened once the window shows.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString path = arguments.at(1);
        QTimer::singleShot(0, &MainForm, [&MainForm, path] { MainForm.OpenFile(path); });
    }
    return QApplication::exec();
}
