#pragma once
// The application's set-up, once, before the first window.

class QApplication;

namespace eph {

// Qt's own boxes and dialogs in French ("Oui", "Non", "Ouvrir"), the
// Calibri font (Carlito where Calibri is missing) and the program's icon.
void SetUpApplication(QApplication& app);

}  // namespace eph
