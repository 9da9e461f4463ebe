// The analysis's report as the window shows it: the counts in the status
// bar, the warnings where the pointer rests, the table or the reason in the
// "Données" tab, and one box for the warnings and messages.

#include "app/main_form.h"

#include "app/preview.h"
#include "app/user_dialogs.h"

#include <QLabel>
#include <QTabWidget>

namespace eph {

void TMainForm::ShowReport(const AnalysisReport& report)
{
    m_tabs->setTabText(1, QStringLiteral("Données"));
    m_tabs->setTabToolTip(1, QString());
    // Counts shown only when the rows were read: an analysis that stops
    // earlier leaves the previous ones.
    if (report.countsShown) {
        m_panels[0]->setText(report.LineCountText());
        m_panels[1]->setText(report.RowCountText());
    } else {
        ClearCounts();
    }
    // Panel 2: how many warnings; their list where the pointer rests.
    QStringList notes;
    for (const AnalysisWarning& warning : report.warnings)
        notes << warning.Text();
    const qsizetype warnings = report.WarningCount();
    m_panels[2]->setText(warnings > 0 ? QStringLiteral("⚠ %1").arg(warnings) : QString());
    m_panels[2]->setToolTip(notes.join(u'\n'));
    UpdateButtons();
    if (m_acq.AcqFaite) {
        m_preview->ShowTable(Unit(), notes);
    } else {
        QStringList reasons;
        for (const AnalysisMessage& message : report.messages)
            reasons << message.Full();
        m_preview->ShowFailure(reasons.join(u'\n'), notes);
    }
    // One analysis, one box. A table read: its warnings, then what else
    // the user must know (rows left unread). A table refused: why first,
    // then what the reading met on its way.
    QStringList box;
    QStringList warned;
    for (const AnalysisWarning& warning : report.warnings)
        if (!warning.information) warned << QStringLiteral("– ") + warning.Text();
    if (!warned.isEmpty() && m_acq.AcqFaite)
        box << QStringLiteral("Les données ont été lues, mais :\n") + warned.join(u'\n');
    for (const AnalysisMessage& message : report.messages)
        box << message.Full();
    if (!warned.isEmpty() && !m_acq.AcqFaite)
        box << QStringLiteral("Remarqué pendant la lecture :\n") + warned.join(u'\n');
    if (!box.isEmpty()) m_dialogs.ShowMessage(this, box.join(QStringLiteral("\n\n")));
}

// A failed analysis leaves no counts of the table before it, which would
// read as this one's.
void TMainForm::ClearCounts()
{
    m_panels[0]->clear();
    m_panels[1]->clear();
}

}  // namespace eph
