/*
 * Lays out the whole dialog once, in the constructor; afterwards only two notes change, through
 * setters its owner calls. Choosing Mesurane is not handled here: the click goes out as a signal,
 * and the main window answers it and writes the new place back into the note. Opening the update
 * page and reporting a failure go through the UserDialogs object, kept by reference, so it must
 * outlive the box.
 */
#include "app/about_box.h"

#include "app/user_dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace eph {

TAboutBox::TAboutBox(UserDialogs& dialogs, const QUrl& updatePage, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_updatePage(updatePage)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("A propos..."));
    auto* title =
        new QLabel(QStringLiteral("<b>Éphémérides</b> — version %1").arg(QCoreApplication::applicationVersion()));
    auto* purpose =
        new QLabel(QStringLiteral("Prépare les tables d'éphémérides de l'IMCCE pour les envoyer à Mesurane."));
    auto* credit =
        new QLabel(QStringLiteral("Les éphémérides sont calculées par l'Institut de mécanique céleste et de calcul des "
                                  "éphémérides (IMCCE, Observatoire de Paris), qui en reste l'auteur."));
    credit->setWordWrap(true);
    purpose->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // ActionRole buttons emit neither accepted nor rejected, so the box stays open after a click;
    // only OK closes it.
    m_update = buttons->addButton(QStringLiteral("Version à jour"), QDialogButtonBox::ActionRole);
    m_update->setObjectName(QStringLiteral("BitBtn1"));
    connect(m_update, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
    QPushButton* choose = buttons->addButton(QStringLiteral("Choisir Mesurane…"), QDialogButtonBox::ActionRole);
    choose->setObjectName(QStringLiteral("ChoisirMesurane"));
    // Signal to signal: the click is passed on as ChooseMesurane.
    connect(choose, &QPushButton::clicked, this, &TAboutBox::ChooseMesurane);
    // After the last button is added: the box lays its buttons out again
    // and shows them all.
    m_update->setVisible(m_updatePage.isValid() && !m_updatePage.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    m_mesuraneNote = new QLabel(this);
    m_mesuraneNote->setObjectName(QStringLiteral("MesuraneNote"));
    m_mesuraneNote->setWordWrap(true);
    m_mesuraneNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_serviceNote = new QLabel(this);
    m_serviceNote->setObjectName(QStringLiteral("ServiceNote"));
    m_serviceNote->setWordWrap(true);
    m_serviceNote->hide();
    // The labels and the button box made without a parent become children of the dialog as this
    // layout takes them, and are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(purpose);
    layout->addWidget(credit);
    layout->addWidget(m_mesuraneNote);
    layout->addWidget(m_serviceNote);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

void TAboutBox::SetServiceNote(const QString& note)
{
    m_serviceNote->setText(note);
    // An empty note hides the label, so the layout keeps no blank row for it.
    m_serviceNote->setVisible(!note.isEmpty());
}

void TAboutBox::SetMesuraneNote(const QString& note) { m_mesuraneNote->setText(note); }

void TAboutBox::BitBtn1Click()
{
    if (!m_dialogs.OpenUrl(m_updatePage))
        m_dialogs.ShowMessage(this, QStringLiteral("Impossible d'accéder à ") + m_updatePage.toString());
}

}  // namespace eph
