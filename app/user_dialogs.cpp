/*
 * Puts the program's questions to the user in modal Qt boxes and hands back the answer as a plain
 * value: a flag, an index or a path. Message boxes are centred before they run, and file dialogs
 * get their list's columns and texts adjusted by WholeColumns, whose delegate replaces a cell's
 * text when it has a French one to give. Cancelling a file dialog gives an empty text and
 * cancelling the item list gives -1, so callers need no separate flag. Pages go to the command
 * named in the environment, or else to OpenPageInBrowser.
 */
#include "app/user_dialogs.h"

#include "app/open_page.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace eph {

namespace {

// Boxes are centred on the screen the window is on, not on the window.
void CentreOnScreen(QWidget& box, QWidget* owner)
{
    // The box is not shown yet, so it must take its final size first: the move below uses half
    // that size. On a free area of 1920 by 1040 at the origin, a 400 by 200 box goes to (959 -
    // 199, 519 - 99) = (760, 420).
    box.adjustSize();
    // Without an owner the primary screen serves; with no screen at all the box keeps its default
    // place.
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    box.move(screen->availableGeometry().center() - box.rect().center());
}

}  // namespace

void QtUserDialogs::ShowMessage(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kApplicationTitle), text, QMessageBox::Ok, owner);
    CentreOnScreen(box, owner);
    box.exec();
}

bool QtUserDialogs::Confirm(QWidget* owner, const QString& text, const QString& informative)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmer"), text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setInformativeText(informative);
    CentreOnScreen(box, owner);
    // Échap counts as "No", the box's one rejecting button, so closing the box never confirms.
    return box.exec() == QMessageBox::Yes;
}

bool QtUserDialogs::MessageWithChoice(QWidget* owner, const QString& text, const QString& choice)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kApplicationTitle), text, QMessageBox::Ok, owner);
    QPushButton* chosen = box.addButton(choice, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    // Échap closes it, as "OK".
    box.setEscapeButton(QMessageBox::Ok);
    CentreOnScreen(box, owner);
    box.exec();
    // The result of exec() does not identify an added button, so the clicked one is compared. "OK"
    // and Échap both give false.
    return box.clickedButton() == chosen;
}

int QtUserDialogs::ChooseItem(QWidget* owner, const QString& text, const QStringList& items)
{
    bool ok = false;
    // The list starts on its first item and cannot be edited, so an accepted text is one of
    // `items`.
    const QString chosen =
        QInputDialog::getItem(owner, QString::fromUtf16(kApplicationTitle), text, items, 0, false, &ok);
    // The index is found again from the text, so the labels must differ for it to tell the picked
    // row.
    return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

QString OpenFileFilters()
{
    return QStringLiteral(
        "Fichiers d'éphémérides (*.txt *.csv *.xml *.vot);;"
        "Tableaux en texte (*.txt *.csv);;"
        "Tous les fichiers (*)");
}

QString FileDetailsInProgramLanguage::Text(const QModelIndex& index) const
{
    // The cast gives null for an index of another model, such as a proxy; the cell then keeps its
    // own text.
    const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
    if (!files) return QString();
    const QLocale language;  // the program's
    switch (index.column()) {
    case kSizeColumn: {
        if (files->isDir(index)) return QString();
        // The traditional format divides by 1024: 123494 bytes show as "120,6 ko".
        const qint64 bytes = files->size(index);
        // Qt writes "1 octets"; French says "0 octet", "1 octet".
        return bytes < 2 ? QStringLiteral("%1 octet").arg(bytes)
                         : language.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    }
    case kTypeColumn:
        // Qt's French texts do not name a folder ("Folder" shows).
        return files->isDir(index) ? QStringLiteral("Dossier") : QString();
    case kDateColumn:
        return language.toString(files->lastModified(index), QLocale::ShortFormat);
    default:
        return QString();
    }
}

void FileDetailsInProgramLanguage::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // This must follow the base call, which fills option->text from the model. An empty text
    // leaves that value in place.
    if (const QString text = Text(index); !text.isEmpty()) option->text = text;
}

namespace {
// Qt's own dialog lists the files with narrow columns: sizes, types and
// dates then show cut ("1 Jan 2…"). Each column takes its contents' width,
// written in the program's language. (A system's own dialog, when Qt uses
// one, has no such list.)
void WholeColumns(QFileDialog& dialog)
{
    // The list is found by the object name Qt gives it; when there is none, the dialog stays as it
    // is.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // A view does not own its delegate; having the view as parent is what deletes it with the
        // dialog.
        view->setItemDelegate(new FileDetailsInProgramLanguage(view));
        view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // A stretched last column would take the leftover width instead of its contents' width.
        view->header()->setStretchLastSection(false);
    }
}
}  // namespace

QString QtUserDialogs::OpenFileName(QWidget* owner)
{
    QFileDialog dialog(owner, QStringLiteral("Ouverture de fichier"), QDir::currentPath(), OpenFileFilters());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name typed without an extension gets this one: "mars" becomes "mars.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Room for the names, sizes, types and whole dates of the files.
    dialog.resize(880, 500);
    WholeColumns(dialog);
    // The test for an empty selection also protects constFirst(), which needs at least one
    // element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString ProgramFileFilters()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Programmes (*.exe)");
#else
    return QStringLiteral("Programmes Windows (*.exe);;Tous les fichiers (*)");
#endif
}

QString QtUserDialogs::ProgramFileName(QWidget* owner, const QString& folder)
{
    QFileDialog dialog(owner, QStringLiteral("Choisir Mesurane"), folder, ProgramFileFilters());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.resize(880, 500);
    WholeColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

int QtUserDialogs::Exec(QDialog& dialog) { return dialog.exec(); }

bool QtUserDialogs::OpenUrl(const QUrl& url)
{
    const QString browser = qEnvironmentVariable("EPHEMERIDES_BROWSER");
    // The variable is taken whole as the program's name, not split at blanks, and the address is
    // its single argument. True means that the process started, not that the page was shown.
    if (!browser.isEmpty()) return QProcess::startDetached(browser, {url.toString()});
    return OpenPageInBrowser(url);
}

}  // namespace eph
