#include "decode/analyse.h"

#include "decode/data_rows.h"
#include "decode/header_readers.h"
#include "decode/repairs.h"
#include "decode/vocabulary.h"

namespace eph {

QString AnalysisReport::LineCountText() const { return QString::number(lineCount) + QStringLiteral(" lignes"); }
QString AnalysisReport::RowCountText() const { return QString::number(rowCount) + QStringLiteral(" données"); }

namespace {

// The layouts, tried in this order on line 0; the first whose test holds
// decides, and its reader reads the header.
struct LayoutRule {
    Layout layout;
    bool (*applies)(const PaneLines& pane);
    HeaderReader read;
};

const LayoutRule kLayouts[] = {
    {Layout::Tab, [](const PaneLines& p) { return p.at(0).contains(u'\t'); }, ReadTabHeader},
    {Layout::Semicolon, [](const PaneLines& p) { return p.at(0).contains(u';'); }, ReadSemicolonHeader},
    {Layout::Comma, [](const PaneLines& p) { return p.at(0).contains(u','); }, ReadCommaHeader},
    {Layout::ImccePage, [](const PaneLines& p) { return p.at(0).contains(u' ') && IsImccePage(p); },
     ReadImccePageHeader},
    {Layout::ImcceText, [](const PaneLines& p) { return p.at(0).contains(u' '); }, ReadImcceTextHeader},
};

QString TruncationMessage()
{
    return QStringLiteral("Le tableau compte plus de %1 lignes de données : seules les %1 premières ont été lues.")
        .arg(kRowCapacity);
}

}  // namespace

AnalysisReport AnalyseMemo(QStringList& lines, Acquisition& acq, const RegionalSettings& rs)
{
    acq.ResetForAnalysis();
    AnalysisReport report;
    Analysis a{acq, AnalysisRun{}, PaneLines(lines), report};
    if (a.pane.count >= 2) {
        RepairAccents(lines);
        for (const LayoutRule& rule : kLayouts) {
            if (!rule.applies(a.pane)) continue;
            report.layout = rule.layout;
            if (rule.read(a)) {
                IdentifyColumns(acq);
                report.rowsTruncated = ReadDataRows(acq, a.run, a.pane, rs);
                acq.AcqFaite = acq.NbreVoies > 1 && acq.NbreData > 2;
                report.countsShown = true;
                report.lineCount = a.pane.count;
                report.rowCount = acq.NbreData;
            }
            break;
        }
    }
    if (report.rowsTruncated) report.messages << TruncationMessage();
    if (!acq.AcqFaite) report.messages << QStringLiteral("Impossible de récupérer les données");
    return report;
}

}  // namespace eph
