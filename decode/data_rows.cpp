#include "decode/data_rows.h"

#include "decode/field_splitter.h"
#include "decode/row_reader.h"
#include "model/conversion_error.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <deque>

namespace eph {

bool IsDataRow(QStringView line) { return line.size() > 16 && line[0] >= u'0' && line[0] <= u'9'; }

namespace {

// The rows a table needs for its shift to be said rather than the value
// that stopped it: a table of one or two rows is no table to send anyway,
// and its value's own message says more.
constexpr int kShiftEvidenceRows = 3;

// Rows whose field count differs from the header's: the first one, and
// how many more.
struct FieldCountMismatch {
    int firstLine = 0;
    qsizetype firstCount = 0;
    int rows = 0;
    void Add(int line, qsizetype count)
    {
        if (rows++ == 0) {
            firstLine = line;
            firstCount = count;
        }
    }
    void Report(QList<AnalysisWarning>& warnings, int columns, bool more) const
    {
        if (rows == 0) return;
        QString text = QStringLiteral("%1 champs pour %2 colonnes").arg(firstCount).arg(columns);
        if (rows > 1) text += QStringLiteral(" (et %1 autres lignes de données dans ce cas)").arg(rows - 1);
        text += more ? QStringLiteral(" : une valeur contient sans doute un blanc, qui décale les colonnes suivantes")
                     : QStringLiteral(" : des valeurs manquent, les colonnes suivantes sont décalées");
        warnings.append({firstLine, text, false});
    }
};

// The index of the last line of the text that is not blank, -1 if none.
qsizetype LastTextLine(const PaneLines& pane)
{
    for (qsizetype k = pane.count - 1; k >= 0; --k)
        if (!Trim(pane.at(k)).isEmpty()) return k;
    return -1;
}

QString IncompleteLastRow(qsizetype fields, int headings)
{
    return QStringLiteral(
               "la dernière ligne du texte est incomplète (%1 champs pour %2 colonnes), sans doute coupée à la "
               "copie : elle n'a pas été lue ; copier de nouveau le tableau jusqu'à sa fin")
        .arg(fields)
        .arg(headings);
}

// The rows checked against the headings: how many have another number of
// fields, the first of them, and those with more or fewer.
struct FieldChecks {
    // Against the headings as the header line gave them, before the
    // table's capacity cut them.
    FieldChecks(const AnalysisRun& run, const Acquisition& acq)
        : headings(run.headingCount > 0 ? run.headingCount : static_cast<int>(acq.Channels().size()))
    {
    }
    int headings = 0;
    int disagreeing = 0, firstLine = 0;
    qsizetype firstCount = 0;
    FieldCountMismatch more, fewer;

    void Add(int line, qsizetype count)
    {
        if (count != headings && disagreeing++ == 0) {
            firstLine = line;
            firstCount = count;
        }
        if (count > headings) more.Add(line, count);
        if (count < headings) fewer.Add(line, count);
    }
    // The warnings of rows with more or fewer fields, and the refusal of a
    // table whose rows mostly disagree with the headings.
    void Report(RowsRead& result, const AnalysisRun& run, int headingLine, int rows) const
    {
        more.Report(result.warnings, headings, true);
        fewer.Report(result.warnings, headings, false);
        result.refusal = Refusal(run, headingLine, rows);
    }
    // A row that disagrees with the headings has its values under other
    // headings than theirs, from the first missing or extra field on: sent,
    // they would be wrong data, however few such rows. Why, or empty.
    // `headingLine` is the 1-based line of the headings, 0 when unknown.
    QString Refusal(const AnalysisRun& run, int headingLine, int rows) const
    {
        if (disagreeing == 0) return QString();
        const QString where = headingLine > 0 ? QStringLiteral("ligne %1 : ").arg(headingLine) : QString();
        QString why;
        if (!run.splitHeading.isEmpty())
            why = QStringLiteral("le titre « %1 » semble coupé en deux par un blanc").arg(run.splitHeading);
        else if (firstCount > headings)
            why = QStringLiteral("une valeur contient sans doute un blanc");
        else
            why = QStringLiteral("des valeurs manquent");
        const QString which = disagreeing == 1
                                  ? QStringLiteral("1 ligne de données sur %1 a").arg(rows)
                                  : QStringLiteral("%1 lignes de données sur %2 ont").arg(disagreeing).arg(rows);
        return QStringLiteral(
                   "%1%2 titres de colonnes, mais %3 un autre nombre de champs (%4 à la ligne %5) : %6 ; "
                   "les valeurs seraient envoyées dans d'autres colonnes que les leurs. Corriger %7, "
                   "vérifier le séparateur des colonnes, ou enregistrer le tableau en séparant les "
                   "colonnes par des tabulations ou des points-virgules")
            .arg(where)
            .arg(headings)
            .arg(which)
            .arg(firstCount)
            .arg(firstLine)
            .arg(why, disagreeing == 1 ? QStringLiteral("cette ligne") : QStringLiteral("ces lignes"));
    }
};

// A value that does not convert stops the reading, unless the structure
// is what is wrong: the row then has another number of fields than there
// are headings, and the value the error names is a neighbour's. `checks`
// has counted every row of the table (`rows` in all): the table is then
// refused as shifted, as it is when every value converts, with the rows
// that disagree. A field missing is itself the structure's error (the
// list error says which), and in a table of one or two rows the error
// stands, saying that its row does not line up.
void StructureBeforeValues(ConversionError& e, RowsRead& result, const FieldChecks& checks, const AnalysisRun& run,
                           int headingLine, int rows, qsizetype fieldCount)
{
    if (e.Column() >= fieldCount || fieldCount == checks.headings) throw e;
    if (rows >= kShiftEvidenceRows) checks.Report(result, run, headingLine, rows);
    if (!result.refusal.isEmpty()) {
        result.stopLine = e.Line();
        result.stopColumn = e.Column();
        result.rowsCounted = rows;
        return;
    }
    e.SetDetail(e.Detail() + QStringLiteral(" ; cette ligne compte %1 champs pour %2 colonnes : ses valeurs ne "
                                            "sont pas sous leurs titres")
                                 .arg(fieldCount)
                                 .arg(checks.headings));
    throw e;
}

// Data rows further on, after a blank line or a stray line in the middle
// of the table, that were not read: a warning, when there are.
template <class IsRow>
void ReportUnreadRows(const PaneLines& pane, const AnalysisRun& run, IsRow&& isRow, QList<AnalysisWarning>& warnings)
{
    int unread = 0, first = 0;
    for (qsizetype k = run.CurrentLine; k < pane.count; ++k) {
        if (!isRow(k)) continue;
        if (unread++ == 0) first = pane.LineNumber(k);
    }
    if (unread == 0) return;
    warnings.append({pane.LineNumber(run.CurrentLine),
                     QStringLiteral("la lecture du tableau s'arrête ici (ligne vide, ou qui ne commence pas par un "
                                    "chiffre) : %1 lignes de données plus loin, à partir de la ligne %2, n'ont pas "
                                    "été lues")
                         .arg(unread)
                         .arg(first),
                     false});
}

}  // namespace

namespace {

// A row's fields, cut as every line is (blanks end a field too), unless
// that cut disagrees with the headings and the cut at the separator alone
// agrees: a tab table's empty cell (a "Remarque" left blank), or a value
// holding a blank in a ";" table ("5 5"), would otherwise move every
// value after it under the next heading.
struct RowCutter {
    RowCutter(const AnalysisRun& r, int h, bool nul) : run(r), headings(h), mayHoldNul(nul) {}
    const AnalysisRun& run;
    const int headings;
    const bool mayHoldNul;
    FieldList fields;
    // The cells of the rows cut so, kept while the table is read: the row
    // reader may keep a view of a row's time for the rows after it, as it
    // does of the text's own lines.
    std::deque<QStringList> kept;
    CellList cellViews;
    bool alone = false;  // the last row was cut at its separator alone
    int cutAlone = 0, firstCutAlone = 0;

    // Cuts `line`; returns its number of fields.
    qsizetype Cut(QStringView line, int lineNumber)
    {
        SplitLine(line, run.Separator, fields, kFieldLimit, mayHoldNul);
        // Only the fields of the table's width are kept, but the row is
        // checked with all of them: a value holding a blank in a wide
        // table shifts the columns just as in a narrow one.
        const qsizetype count = FieldCount(fields, kFieldLimit, run.Separator);
        alone = false;
        if (count == headings || !run.headingsAreCells || run.Separator == u' ' || run.anyLengthRows) return count;
        qsizetype total = 0;
        QStringList cells = CutAtSeparator(line, run.Separator, kFieldLimit, &total);
        if (total != headings) return count;
        alone = true;
        const QStringList& stored = kept.emplace_back(std::move(cells));
        cellViews.cells.assign(stored.cbegin(), stored.cend());
        if (cutAlone++ == 0) firstCutAlone = lineNumber;
        return total;
    }
    void Read(RowReader& reader, qsizetype count, int line)
    {
        if (alone)
            reader.Read(cellViews, count, line);
        else
            reader.Read(fields, count, line);
    }
    void Report(QList<AnalysisWarning>& warnings) const
    {
        if (cutAlone == 0) return;
        const QString separators =
            run.Separator == u'\t' ? QStringLiteral("tabulations") : QStringLiteral("« %1 »").arg(run.Separator);
        const QString text =
            cutAlone == 1 ? QStringLiteral(
                                "ligne coupée à ses seules %1 : une case vide, ou une valeur qui contient un blanc, "
                                "y reste sous son titre")
                                .arg(separators)
                          : QStringLiteral(
                                "%1 lignes de données, à partir de celle-ci, coupées à leurs seules %2 : une case "
                                "vide, ou une valeur qui contient un blanc, y reste sous son titre")
                                .arg(cutAlone)
                                .arg(separators);
        warnings.append({firstCutAlone, text, true});
    }
};

}  // namespace

RowsRead ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs)
{
    RowsRead result;
    acq.NbreData = 0;
    RowReader reader(acq, run, pane.count - run.CurrentLine, pane.lines.Text(), rs);
    FieldChecks checks(run, acq);
    const int headings = checks.headings;
    const int headingLine = run.headingLine >= 0 ? pane.LineNumber(run.headingLine) : 0;
    const qsizetype lastTextLine = LastTextLine(pane);
    auto isRow = [&](qsizetype k) {
        const QStringView line = pane.at(k);
        return run.anyLengthRows ? !line.isEmpty() : IsDataRow(line);
    };
    bool lastRowCut = false;
    qsizetype previousCount = 0;
    RowCutter cutter(run, headings, pane.lines.MayHoldNul());
    while (run.CurrentLine < pane.count && isRow(run.CurrentLine)) {
        if (acq.NbreData >= kRowCapacity) {
            result.truncated = true;
            break;
        }
        const int line = pane.LineNumber(run.CurrentLine);
        const qsizetype fieldCount = cutter.Cut(pane.at(run.CurrentLine), line);
        // The text's last line, short of fields: a copy that stopped in
        // the middle of a row. The complete rows are kept.
        if (run.CurrentLine == lastTextLine && acq.NbreData > 0 && fieldCount < headings &&
            fieldCount < previousCount && !run.anyLengthRows) {
            result.warnings.append({line, IncompleteLastRow(fieldCount, headings), false});
            lastRowCut = true;
            ++run.CurrentLine;
            break;
        }
        previousCount = fieldCount;
        checks.Add(line, fieldCount);
        try {
            cutter.Read(reader, fieldCount, line);
        } catch (ConversionError& e) {
            // the rest of the table counted, as far as it would have been read
            int rows = acq.NbreData + 1;
            for (qsizetype k = run.CurrentLine + 1; k < pane.count && isRow(k) && rows < kRowCapacity; ++k, ++rows)
                checks.Add(pane.LineNumber(k), cutter.Cut(pane.at(k), pane.LineNumber(k)));
            StructureBeforeValues(e, result, checks, run, headingLine, rows, fieldCount);
            return result;
        }
        ++acq.NbreData;
        ++run.CurrentLine;
    }
    reader.Finish();
    cutter.Report(result.warnings);
    checks.Report(result, run, headingLine, acq.NbreData);

    // A last line that starts like a row but is too short to be one: the
    // copy stopped in its middle.
    if (!result.truncated && !lastRowCut && acq.NbreData > 0 && run.CurrentLine == lastTextLine && !run.anyLengthRows) {
        const QStringView cut = pane.at(run.CurrentLine);
        if (!cut.isEmpty() && cut[0].isDigit())
            result.warnings.append({pane.LineNumber(run.CurrentLine),
                                    IncompleteLastRow(CountFields(cut, run.Separator), headings), false});
    }
    if (!result.truncated) ReportUnreadRows(pane, run, isRow, result.warnings);
    return result;
}

RowsRead ReadServiceRows(Acquisition& acq, AnalysisRun& run, ServiceTable& table, const std::vector<qsizetype>& places,
                         const RegionalSettings& rs)
{
    RowsRead result;
    acq.NbreData = 0;
    RowReader reader(acq, run, table.RowCount(), table.Values(), rs);
    FieldChecks checks(run, acq);
    CellList cells;
    for (qsizetype r = 0; r < table.RowCount(); ++r) {
        if (acq.NbreData >= kRowCapacity) {
            result.truncated = true;
            break;
        }
        table.RowCells(r, places, cells.cells);
        const int line = table.RowLine(r);
        checks.Add(line, cells.count());
        try {
            reader.Read(cells, cells.count(), line);
        } catch (ConversionError& e) {
            const qsizetype fieldCount = cells.count();
            const qsizetype last = std::min<qsizetype>(table.RowCount(), kRowCapacity);
            for (qsizetype k = r + 1; k < last; ++k) {
                table.RowCells(k, places, cells.cells);
                checks.Add(table.RowLine(k), cells.count());
            }
            StructureBeforeValues(e, result, checks, run, table.HeadingLine(), static_cast<int>(last), fieldCount);
            return result;
        }
        ++acq.NbreData;
    }
    reader.Finish();
    checks.Report(result, run, table.HeadingLine(), acq.NbreData);
    return result;
}

}  // namespace eph
