#include "decode/analyse.h"

#include "decode/data_rows.h"
#include "decode/header_readers.h"
#include "decode/repairs.h"
#include "decode/vocabulary.h"

#include <algorithm>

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

namespace {

bool HasSentChannel(const Acquisition& acq)
{
    for (int i = 0; i < std::min<int>(acq.NbreVoies, kChannelCount); ++i)
        if (acq.Voies[static_cast<size_t>(i)].Utile) return true;
    return false;
}

QStringList Headings(const Acquisition& acq)
{
    QStringList names;
    for (int i = 0; i < std::min<int>(acq.NbreVoies, kChannelCount); ++i)
        names << acq.Voies[static_cast<size_t>(i)].Nom;
    return names;
}

// Why the text gave no usable table, in one plain line.
QString UnusableDetail(const Analysis& a, bool headerRead, int stopLine)
{
    const Acquisition& acq = a.acq;
    if (a.pane.count < 2)
        return QStringLiteral(
                   "le texte compte %1 ligne : copier toute la page de résultats (Ctrl+A puis Ctrl+C), "
                   "ou le tableau depuis sa ligne d'en-tête")
            .arg(a.pane.count);
    if (a.report.layout == Layout::None)
        return a.pane.at(0).isEmpty()
                   ? QStringLiteral("la première ligne est vide : copier le tableau depuis sa ligne d'en-tête")
                   : QStringLiteral(
                         "la première ligne n'a ni tabulation, ni point-virgule, ni virgule, ni blanc : "
                         "ce n'est pas un en-tête de tableau");
    if (!headerRead && a.report.layout == Layout::ImccePage)
        return QStringLiteral(
            "page de l'IMCCE sans ligne « Date » après « DOCUMENTATION » : copier toute la page "
            "de résultats, une fois l'éphéméride calculée");
    if (!headerRead) return QStringLiteral("aucun en-tête de tableau trouvé");
    if (acq.NbreVoies <= 1)
        return QStringLiteral(
                   "ligne 1 : une seule colonne trouvée (« %1 ») : le séparateur des colonnes n'a pas été "
                   "reconnu")
            .arg(acq.NbreVoies == 1 ? acq.Voies[0].Nom : QString());
    if (acq.NbreData <= 2)
        return QStringLiteral(
                   "%1 lignes de données lues, il en faut au moins 3 : la lecture s'arrête ligne %2, "
                   "vide ou qui ne commence pas par un chiffre")
            .arg(acq.NbreData)
            .arg(stopLine);
    return QStringLiteral("aucune colonne reconnue parmi : %1").arg(Headings(acq).join(QStringLiteral(", ")));
}

}  // namespace

QString AnalysisMessage::Full() const { return detail.isEmpty() ? text : text + u'\n' + detail; }

QString AnalysisWarning::Text() const { return line > 0 ? QStringLiteral("ligne %1 : %2").arg(line).arg(text) : text; }

QStringList AnalysisReport::MessageTexts() const
{
    QStringList texts;
    for (const AnalysisMessage& m : messages)
        texts << m.text;
    return texts;
}

qsizetype AnalysisReport::WarningCount() const
{
    return std::count_if(warnings.cbegin(), warnings.cend(), [](const AnalysisWarning& w) { return !w.information; });
}

AnalysisReport AnalyseMemo(QStringList& lines, Acquisition& acq, const RegionalSettings& rs)
{
    acq.ResetForAnalysis();
    AnalysisReport report;
    Analysis a{acq, AnalysisRun{}, PaneLines(lines), report};
    bool headerRead = false;
    if (a.pane.count >= 2) {
        RepairAccents(lines);
        for (const LayoutRule& rule : kLayouts) {
            if (!rule.applies(a.pane)) continue;
            report.layout = rule.layout;
            headerRead = rule.read(a);
            if (headerRead) {
                const QStringList unknown = IdentifyColumns(acq);
                RowsRead rows = ReadDataRows(acq, a.run, a.pane, rs);
                report.rowsTruncated = rows.truncated;
                report.warnings += rows.warnings;
                if (!unknown.isEmpty())
                    report.warnings.append(
                        {0,
                         QStringLiteral("colonnes non reconnues, non envoyées : ") + unknown.join(QStringLiteral(", ")),
                         true});
                // Rows but nothing to send is not a table for Mesurane.
                acq.AcqFaite = acq.NbreVoies > 1 && acq.NbreData > 2 && HasSentChannel(acq);
                report.countsShown = true;
                report.lineCount = a.pane.count;
                report.rowCount = acq.NbreData;
            }
            break;
        }
    }
    if (report.rowsTruncated) report.messages.append({TruncationMessage(), QString()});
    if (!acq.AcqFaite)
        report.messages.append({QStringLiteral("Impossible de récupérer les données"),
                                UnusableDetail(a, headerRead, a.run.CurrentLine + 1)});
    return report;
}

}  // namespace eph
