// The window's sending: the document on the clipboard, then to Mesurane,
// and the choice of Mesurane when it cannot be reached.

#include "app/main_form.h"

#include "app/about_box.h"
#include "app/constante_dlg.h"
#include "app/form_dde.h"
#include "app/send_guard.h"
#include "app/user_dialogs.h"
#include "model/conversion_error.h"
#include "transfer/document.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStatusBar>

namespace eph {

QString TMainForm::SaveClipBoard()
{
    QString document = BuildTransferDocument(m_acq, Unit(), m_rs);
    m_watch.Ignore(document);
    Clipboard()->setText(document);
    return document;
}

void TMainForm::RegSaveBtnClick()
{
    // A half-read table is never sent, whatever the button's state.
    if (!m_acq.AcqFaite || m_transferring) return;
    if (m_dialogs.Exec(*m_constanteDlg) != QDialog::Accepted) return;
    // The document goes on the clipboard: the watch would take it back
    // for a table, and its paste would stall the conversation.
    m_watch.Stop();
    const QString document = SaveClipBoard();
    // A Mesurane chosen after a failure gets the same table at once; a
    // program chosen that does not answer as Mesurane is not kept.
    bool chosen = false;
    while (SendDocument(document) == TransferOutcome::NoLink) {
        const QString rejected = chosen ? m_formDDE->ForgetChoice() : QString();
        chosen = OfferMesuraneChoice(rejected);
        if (!chosen) break;
    }
}

TransferOutcome TMainForm::SendDocument(const QString& document)
{
    m_transferring = true;
    m_regSave->setEnabled(false);
    // The wait is bounded; the user sees that it is one, and may end it.
    statusBar()->showMessage(QStringLiteral("Envoi à Mesurane… (au plus %1 s ; Échap pour annuler)")
                                 .arg(MesuraneLink::kSendBudgetMs / 1000));
    TransferOutcome outcome;
    {
        const SendInputGuard guard;
        outcome = m_formDDE->EnvoieDonnees(m_constanteDlg->NouveauFichier ? Destination::NewFile : Destination::NewPage,
                                           document);
    }
    statusBar()->clearMessage();
    m_transferring = false;
    UpdateButtons();
    // Only a table Mesurane took is saved; after a failure "Quitter"
    // still offers to send it.
    if (outcome == TransferOutcome::Sent) m_acq.DonneesSauvees = true;
    if (outcome != TransferOutcome::Sent && outcome != TransferOutcome::NoLink) {
        const QString why = m_formDDE->FailureDetail();
        m_dialogs.ShowMessage(this, TransferMessage(outcome) + u'\n' + (why.isEmpty() ? TransferDetail(outcome) : why));
    }
    return outcome;
}

// Mesurane could not be reached: the box says, in one text, what was
// tried (the program chosen that did not answer, the Mesurane that did not
// answer, or where it was looked for) and what to do.
bool TMainForm::OfferMesuraneChoice(const QString& rejected)
{
    const QString why = m_formDDE->FailureDetail();
    QString text = TransferMessage(TransferOutcome::NoLink) + u'\n';
    if (!rejected.isEmpty())
        text += QStringLiteral("Le programme choisi (%1) n'a pas répondu comme Mesurane : il n'est pas gardé.\n")
                    .arg(QDir::toNativeSeparators(rejected));
    if (m_formDDE->Found() || !why.isEmpty())
        text += (why.isEmpty() ? TransferDetail(TransferOutcome::NoLink) : why) + u'\n' + m_formDDE->WhereMesurane();
    else
        text += m_formDDE->WhereMesurane() +
                QStringLiteral("\nLe document reste dans le presse-papiers, à coller dans Mesurane une fois lancé.");
    // A file that is not a program, or a dialog closed, brings the box
    // back: it still says what went wrong.
    while (m_dialogs.MessageWithChoice(this, text, kChooseMesurane))
        if (ChooseMesuraneClick()) return true;
    return false;
}

bool TMainForm::ChooseMesuraneClick()
{
    const QString path = m_dialogs.ProgramFileName(this, m_formDDE->ChoiceFolder());
    if (path.isEmpty()) return false;
    QString why;
    const bool chosen = m_formDDE->ChooseMesurane(path, why);
    if (!why.isEmpty()) m_dialogs.ShowMessage(this, why);
    if (chosen) {
        m_aboutBox->SetMesuraneNote(m_formDDE->WhereMesurane());
        statusBar()->showMessage(m_formDDE->WhereMesurane(), 10000);
    }
    return chosen;
}

}  // namespace eph
