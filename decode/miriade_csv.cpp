// Miriade's CSV output (-mime=text/csv): its comments, then a CSV table
// whose first column names the body:
//
//   # Miriade.ephemcc.results
//   # Request: ...
//   # ... Coordinates: Ecliptic rectangular, frameCentre: Heliocenter
//   Target, Date, X (au), Y (au), Z (au), VX (au/d), ...
//   Earth,   2018-01-01T00:00:00.00,   -0.17..., ...
//
// Each column after the date is carried with its unit ("X (au)"); the
// vocabulary names those it knows and lists the others.

#include "decode/miriade_parts.h"
#include "decode/service_readers.h"
#include "decode/vocabulary.h"

#include "model/text_helpers.h"

namespace eph {

namespace {

using namespace miriade;

constexpr Layout kLayout = Layout::MiriadeCsv;

QString Refusal(const QString& what) { return QStringLiteral("fichier CSV de Miriade (IMCCE) reconnu, mais ") + what; }

// The CSV headings line right under the comments: it holds a comma and a
// "Date" column. -1 if none.
qsizetype HeadingsLine(const PaneLines& pane)
{
    const std::optional<std::pair<qsizetype, qsizetype>> block = CommentBlock(pane);
    if (!block) return -1;
    qsizetype k = block->second;
    while (k < pane.count && Trim(pane.at(k)).isEmpty())
        ++k;
    if (k >= pane.count || !pane.at(k).contains(u',')) return -1;
    for (QStringView h : pane.at(k).split(u','))
        if (Trim(h).compare(u"Date", Qt::CaseInsensitive) == 0) return k;
    return -1;
}

// "Coordinates: Ecliptic rectangular, frameCentre: Heliocenter" in the
// comments: what follows the name, up to a comma.
QString CommentValue(const PaneLines& pane, qsizetype end, QStringView name)
{
    for (qsizetype k = 0; k < end; ++k) {
        const QStringView text = CommentText(pane.at(k));
        const qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        QStringView value = text.sliced(at + name.size());
        if (!value.startsWith(u':')) continue;
        value = value.sliced(1);
        const qsizetype comma = value.indexOf(u',');
        return Trim(comma >= 0 ? value.first(comma) : value).toString();
    }
    return QString();
}

// A heading "X (au)": its name and its unit.
std::pair<QString, QString> NameAndUnit(QStringView heading)
{
    const qsizetype open = heading.indexOf(u'('), close = heading.lastIndexOf(u')');
    if (open < 0 || close < open) return {Trim(heading).toString(), QString()};
    return {Trim(heading.first(open)).toString(), Trim(heading.sliced(open + 1, close - open - 1)).toString()};
}

}  // namespace

bool LooksLikeMiriadeCsv(const PaneLines& pane) { return HeadingsLine(pane) >= 0; }

ServiceRead ReadMiriadeCsv(const PaneLines& pane)
{
    const qsizetype headingsLine = HeadingsLine(pane);
    if (headingsLine < 0) return {};
    ServiceRead read;
    read.outcome = ServiceRead::Outcome::Read;
    ServiceTable& table = read.table;
    table.layout = kLayout;
    table.valuesMayHoldNul = pane.lines.MayHoldNul();

    QStringList headings;
    for (QStringView h : pane.at(headingsLine).split(u','))
        headings << Trim(h).toString();
    qsizetype dateColumn = -1, targetColumn = -1;
    for (qsizetype c = 0; c < headings.size(); ++c) {
        if (dateColumn < 0 && headings[c].compare(u"Date", Qt::CaseInsensitive) == 0) dateColumn = c;
        if (targetColumn < 0 && headings[c].compare(u"Target", Qt::CaseInsensitive) == 0) targetColumn = c;
    }
    // The first row tells which angles are sexagesimal ("-04 20 32.14",
    // "08:24:37.39"): those are written for the row reader as it reads
    // them, with their unit; the others are decimal degrees.
    std::vector<QStringView> fields;
    qsizetype firstRow = headingsLine + 1;
    while (firstRow < pane.count && (Trim(pane.at(firstRow)).isEmpty() || IsComment(pane.at(firstRow))))
        ++firstRow;
    if (firstRow < pane.count) SplitAt(pane.at(firstRow), u',', fields);
    auto sexagesimal = [&](qsizetype c) {
        if (c >= static_cast<qsizetype>(fields.size())) return false;
        const QStringView value = Trim(fields[static_cast<size_t>(c)]);
        return value.contains(u':') || value.contains(u' ');
    };
    std::vector<qsizetype> sources{dateColumn};
    std::vector<ValueForm> forms{ValueForm::Date};
    QList<ServiceColumn> carried{{QStringLiteral("Date"), QString(), headings[dateColumn], int(dateColumn) + 1}};
    for (qsizetype c = 0; c < headings.size(); ++c) {
        if (c == dateColumn || c == targetColumn || headings[c].isEmpty()) continue;
        auto [name, unit] = NameAndUnit(headings[c]);
        const QString alias = VocabularyHeading(ServiceVocabulary::MiriadeText, name);
        const ValueForm form = alias.isEmpty() ? ValueForm::Number : FormOf(alias);
        const bool angle = form == ValueForm::Hours || form == ValueForm::Degrees;
        if (angle && sexagesimal(c)) {
            forms.push_back(form);
            unit = form == ValueForm::Hours ? QStringLiteral("h:m:s") : QStringLiteral("d:m:s");
        } else {
            forms.push_back(ValueForm::Number);
            if (form == ValueForm::Hours && unit.compare(u"deg", Qt::CaseInsensitive) == 0)
                table.rightAscensionInDegrees = true;
        }
        carried.append({alias.isEmpty() ? name : alias, unit, headings[c], int(c) + 1});
        sources.push_back(c);
    }

    // The rows, each cut at its commas into as many values as headings.
    QString body;
    table.ExpectRows(pane.count - headingsLine - 1);
    for (qsizetype k = headingsLine + 1; k < pane.count; ++k) {
        const QStringView line = pane.at(k);
        if (Trim(line).isEmpty() || IsComment(line)) continue;
        SplitAt(line, u',', fields);
        if (static_cast<qsizetype>(fields.size()) != headings.size())
            return ServiceRead::Refuse(kLayout, Refusal(QStringLiteral("ligne %1 : %2 valeurs pour %3 colonnes")
                                                            .arg(pane.LineNumber(k))
                                                            .arg(fields.size())
                                                            .arg(headings.size())));
        if (body.isEmpty() && targetColumn >= 0) body = Trim(fields[static_cast<size_t>(targetColumn)]).toString();
        table.StartRow();
        for (size_t j = 0; j < sources.size(); ++j) {
            const QStringView value = Trim(fields[static_cast<size_t>(sources[j])]);
            if (forms[j] == ValueForm::Hours || forms[j] == ValueForm::Degrees)
                AppendSexagesimal(table.NextValue(), value, forms[j]);
            else
                Append(table.NextValue(), value);
        }
        if (!table.EndRow(pane.LineNumber(k))) break;
    }
    if (table.RowCount() == 0)
        return ServiceRead::Refuse(kLayout,
                                   Refusal(QStringLiteral("aucune ligne de données après les titres (ligne %1)")
                                               .arg(pane.LineNumber(headingsLine))));
    const QString centre = CommentValue(pane, headingsLine, u"frameCentre");
    table.heliocentric = centre.contains(u"helio", Qt::CaseInsensitive);
    table.commentaire = ServiceComment(body, CommentValue(pane, headingsLine, u"Coordinates"), centre);
    table.SetColumns(carried, pane.LineNumber(headingsLine));
    return read;
}

}  // namespace eph
