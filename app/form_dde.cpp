#include "app/form_dde.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace eph {

namespace {

// The title this holder has always had, though it is never shown: other
// programs may open a conversation on it.
const QString kHolderTitle = QStringLiteral("Acquisition");

bool SameTitle(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool IsWindowTitle(const QString& topic)
{
    if (SameTitle(topic, kHolderTitle)) return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* w) {
        return !w->windowTitle().isEmpty() && SameTitle(topic, w->windowTitle());
    });
}

}  // namespace

TFormDDE::TFormDDE(const LinkPlace& place, QObject* parent)
    : QObject(parent),
      MesuraneAccess(place),
      m_service(StartOwnService(place, IsWindowTitle, [this] { emit ServeurDDEExecuteMacro(); }))
{
    setObjectName(QStringLiteral("FormDDE"));
}

}  // namespace eph
