#pragma once
// The modal boxes and the shell, behind one seam: the window asks through
// it, the program answers with real boxes, and the tests answer without a
// timer racing the event loop.

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QUrl>

class QDialog;
class QWidget;

namespace eph {

// The title of every message box, as the platform titles a box after the
// application.
inline constexpr char16_t kApplicationTitle[] = u"Lecture de fichier d'éphémérides";

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A short message in a box centred on the screen.
    virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
    // A confirmation box titled "Confirmer" with "Oui" and "Non", and a
    // line under its text saying what the answers do.
    virtual bool Confirm(QWidget* owner, const QString& text, const QString& informative) = 0;
    // A message with one more button than "OK", labelled `choice`; true
    // when the user took it.
    virtual bool MessageWithChoice(QWidget* owner, const QString& text, const QString& choice) = 0;
    // The open dialog; an empty text when it is cancelled.
    virtual QString OpenFileName(QWidget* owner) = 0;
    // The dialog that picks a program, opened in `folder`; an empty text
    // when it is cancelled.
    virtual QString ProgramFileName(QWidget* owner, const QString& folder) = 0;
    // Shows a dialog modally and returns its result.
    virtual int Exec(QDialog& dialog) = 0;
    // A list to choose one of `items` from, under `text`; its index, or -1
    // when the box is cancelled.
    virtual int ChooseItem(QWidget* owner, const QString& text, const QStringList& items) = 0;
    // Opens a web page in the default browser; false when that failed.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The open dialog's filters, the first one chosen: the services' files
// (VOTable .xml, .vot) with the text files.
QString OpenFileFilters();
// The program dialog's filters: Windows programs first, then (outside
// Windows) any file, for a Mesurane of this system.
QString ProgramFileFilters();

// Qt's own file list writes the files' sizes and dates in the system's
// language ("0 bytes", "2 Jan 2027 03:13:52" on a system in English or
// without a language) and folders as "Folder", whatever the program's:
// this writes them in the program's own (French: "120,6 ko",
// "02/01/2027 03:13", "Dossier").
class FileDetailsInProgramLanguage : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A file's size, a folder's type, a file's or folder's date as shown;
    // empty for the other cells, which keep the model's text.
    QString Text(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // QFileSystemModel's columns: name, size, type, date.
    static constexpr int kSizeColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;
};

// The real boxes. A browser command given in EPHEMERIDES_BROWSER replaces
// the default browser (the end-to-end test uses it).
class QtUserDialogs : public UserDialogs {
public:
    void ShowMessage(QWidget* owner, const QString& text) override;
    bool Confirm(QWidget* owner, const QString& text, const QString& informative) override;
    bool MessageWithChoice(QWidget* owner, const QString& text, const QString& choice) override;
    QString OpenFileName(QWidget* owner) override;
    QString ProgramFileName(QWidget* owner, const QString& folder) override;
    int Exec(QDialog& dialog) override;
    int ChooseItem(QWidget* owner, const QString& text, const QStringList& items) override;
    bool OpenUrl(const QUrl& url) override;
};

}  // namespace eph
