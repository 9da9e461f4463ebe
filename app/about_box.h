#pragma once
// The about box: the program's name and version, what it is for, and
// credit for the data of the IMCCE.

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace eph {

class UserDialogs;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // `updatePage` is the maker's update page; without one, "Version à
    // jour" is hidden.
    TAboutBox(UserDialogs& dialogs, const QUrl& updatePage, QWidget* parent = nullptr);

    void BitBtn1Click();
    // A line on the program's own service when it does not run (other
    // programs then cannot bring this window forward); empty: none.
    void SetServiceNote(const QString& note);
    // Which Mesurane a send uses (or where it was looked for).
    void SetMesuraneNote(const QString& note);

signals:
    // "Choisir Mesurane…": the user says where Mesurane is.
    void ChooseMesurane();

private:
    QLabel* m_serviceNote;
    QLabel* m_mesuraneNote;
    UserDialogs& m_dialogs;
    QUrl m_updatePage;
    QPushButton* m_update;
};

}  // namespace eph
