#pragma once
// The holder of the link to Mesurane, never shown: Mesurane as the program
// reaches it (transfer/link/mesurane_access.h), and the program's own
// service, whose topic "ServeurDDE" brings the main window forward when
// another program asks. The window titles are topics too: this holder's
// own ("Acquisition") and those of the program's windows.

#include "transfer/link/mesurane_access.h"
#include "transfer/link/own_service.h"

#include <QObject>

#include <memory>

namespace eph {

class TFormDDE : public QObject, public MesuraneAccess {
    Q_OBJECT
public:
    explicit TFormDDE(const LinkPlace& place, QObject* parent = nullptr);

    // Why the program's own service does not run, empty when it does.
    const QString& ServerError() const { return m_service->Error(); }

signals:
    // An execute request with a command on "ServeurDDE".
    void ServeurDDEExecuteMacro();

private:
    std::unique_ptr<OwnService> m_service;
};

}  // namespace eph
