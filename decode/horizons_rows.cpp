// The three ways JPL Horizons writes a table's rows, and its headings for
// each: cut at commas (CSV), in columns aligned under the heading line
// (what its web application saves by default), and vectors written over
// several lines:
//
//    Date__(UT)__HR:MN     R.A._____(ICRF)_____DEC  APmag  S-brt    delta
//   $$SOE
//    1998-Jan-01 10:00 *m  20 55 41.20 -18 33 23.0   1.17   4.08 2.137990
//
//   JDTDB
//      X     Y     Z
//   $$SOE
//   2460310.500000000 = A.D. 2024-Jan-01 00:00:00.0000 TDB
//    X = 2.574575382744127E+09 Y =-4.538596532403562E+09 Z =-2.5870E+08
//
// Each row is cut into one field per heading, named as the CSV form names
// its columns, so that one reader reads the three.

#include "decode/horizons_parts.h"

#include "decode/service_table.h"
#include "model/text_helpers.h"

namespace eph::horizons {

namespace {

// "Date__(UT)__HR:MN", "Date_________JDUT", "Date_(ZONE)_HR:MN:SC.fff".
bool IsTimeHeading(QStringView h) { return h.startsWith(u"Date_") || h.startsWith(u"JD"); }

// Two headings in one, over the values of both: "R.A._____(ICRF)_____DEC"
// is "R.A._(ICRF)" and "DEC_(ICRF)" in CSV, "Azi_(a-appr)_Elev" is
// "Azi_(a-appr)" and "Elev_(a-appr)", "R.A._(a-appar)_DEC." is
// "R.A._(a-appar)" and "DEC._(a-appar)". The second name is letters, and
// perhaps points ("d(DEC)/dt" is one heading).
bool SplitPair(QStringView token, QString& first, QString& second)
{
    const qsizetype open = token.indexOf(u'('), close = token.indexOf(u')');
    if (open <= 0 || close < open) return false;
    QStringView tail = token.sliced(close + 1);
    while (!tail.isEmpty() && tail.front() == u'_')
        tail = tail.sliced(1);
    if (tail.isEmpty() || !tail.front().isLetter()) return false;
    for (QChar c : tail)
        if (!c.isLetter() && c != u'.') return false;
    first = token.first(close + 1).toString();
    second = tail.toString() + u'_' + token.sliced(open, close + 1 - open).toString();
    return true;
}

// Aligned columns: a value ends where its heading ends (numbers are
// written to the right), and begins after the heading before it.
void AlignedHeadings(QStringView line, RowCuts& cuts)
{
    qsizetype previousEnd = 0, timeEnd = -1;
    for (qsizetype i = 0; i < line.size();) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        const QStringView token = line.sliced(i, end - i);
        qsizetype from = previousEnd;
        if (IsTimeHeading(token) && (cuts.places.empty() || timeEnd == previousEnd)) {
            timeEnd = end;
        } else if (timeEnd >= 0 && timeEnd == previousEnd && i >= timeEnd + 3) {
            // After the time, a blank and two characters for the presence
            // of the Sun and the Moon, which no heading names.
            cuts.flags = timeEnd + 1;
            from = timeEnd + 3;
        }
        QString first, second;
        if (SplitPair(token, first, second)) {
            cuts.headings << first << second;
            cuts.places.push_back({from, end, 1});
            cuts.places.push_back({from, end, 2});
        } else {
            cuts.headings << token.toString();
            cuts.places.push_back({from, end, 0});
        }
        previousEnd = end;
        i = end;
    }
}

// The vectors' headings, over several lines under the ruler: "JDTDB",
// then the names of each line of values ("X Y Z", "VX VY VZ"...). The
// date line also gives the calendar date, as the CSV form's second column.
QString VectorHeadings(const PaneLines& pane, qsizetype last, RowCuts& cuts)
{
    qsizetype first = last;
    while (first > 0 && !IsRuler(pane.at(first - 1)) && !Trim(pane.at(first - 1)).isEmpty())
        --first;
    const QStringView date = Trim(pane.at(first));
    if (!date.startsWith(u"JD") || first == last)
        return QStringLiteral("ligne %1 : les titres des vecteurs ne commencent pas par le jour julien (« JDTDB »)")
            .arg(pane.LineNumber(first));
    cuts.headingsLine = first;
    cuts.headings << date.toString() << QStringLiteral("Calendar Date (%1)").arg(date.sliced(2));
    for (qsizetype k = first + 1; k <= last; ++k) {
        const QList<QStringView> names = Words(pane.at(k));
        for (QStringView name : names)
            cuts.headings << name.toString();
        cuts.valuesPerLine.push_back(names.size());
    }
    return QString();
}

QString Misaligned(const PaneLines& pane, qsizetype k, const QString& heading)
{
    return QStringLiteral(
               "ligne %1 : une valeur déborde de la colonne « %2 » : le tableau n'est plus aligné sous sa ligne de "
               "titres (modifié à la main, ou copié avec une police proportionnelle ?)")
        .arg(pane.LineNumber(k))
        .arg(heading);
}

QString CutAligned(const PaneLines& pane, qsizetype k, const RowCuts& cuts, std::vector<QStringView>& fields,
                   std::vector<QStringView>& words)
{
    const QStringView line = pane.at(k);
    const qsizetype n = line.size();
    auto inside = [&](qsizetype i) { return i > 0 && i < n && !IsBlank(line[i - 1]) && !IsBlank(line[i]); };
    if (cuts.flags >= 0 && cuts.flags + 1 < n) {
        // Flags are letters and stars: a digit or a sign there is a value
        // out of its place.
        for (qsizetype i = cuts.flags; i < cuts.flags + 2; ++i)
            if (line[i].isDigit() || line[i] == u'.' || line[i] == u'+' || line[i] == u'-')
                return Misaligned(pane, k, cuts.headings[0]);
        if (inside(cuts.flags) || inside(cuts.flags + 2)) return Misaligned(pane, k, cuts.headings[0]);
    }
    fields.resize(cuts.places.size());
    for (size_t c = 0; c < cuts.places.size(); ++c) {
        const Slot& slot = cuts.places[c];
        if (slot.half != 2 && inside(slot.from)) return Misaligned(pane, k, cuts.headings[static_cast<qsizetype>(c)]);
        const QStringView field =
            slot.from < n ? line.sliced(slot.from, std::min(slot.to, n) - slot.from) : QStringView();
        if (slot.half == 0) {
            fields[c] = field;
            continue;
        }
        if (slot.half == 2) continue;
        // Two headings over one field: the first half of its words, and
        // the second.
        Words(field, words);
        const size_t count = words.size();
        if (count % 2 != 0)
            return QStringLiteral("ligne %1 : « %2 » ne se partage pas en deux valeurs, « %3 » et « %4 »")
                .arg(pane.LineNumber(k))
                .arg(Trim(field))
                .arg(cuts.headings[static_cast<qsizetype>(c)], cuts.headings[static_cast<qsizetype>(c) + 1]);
        auto span = [&](size_t a, size_t b) {
            if (a >= b) return QStringView();
            const char16_t* begin = words[a].utf16();
            return QStringView(begin, words[b - 1].utf16() + words[b - 1].size() - begin);
        };
        fields[c] = span(0, count / 2);
        fields[c + 1] = span(count / 2, count);
    }
    const qsizetype end = cuts.places.empty() ? 0 : cuts.places.back().to;
    if (inside(end) || (end < n && !Trim(line.sliced(end)).isEmpty()))
        return QStringLiteral(
                   "ligne %1 : des valeurs après la dernière colonne (« %2 ») : le tableau n'est plus aligné "
                   "sous sa ligne de titres")
            .arg(pane.LineNumber(k))
            .arg(cuts.headings.back());
    return QString();
}

// " X =-1.749585912701602E-01 Y = 8.877645920195568E-01 Z = 3.8484E-01":
// each value after its name and "=", up to the next name; or the values
// alone, between blanks, when the table was asked without their names.
QString CutNamedValues(const PaneLines& pane, qsizetype k, qsizetype firstName, qsizetype count, const RowCuts& cuts,
                       std::vector<QStringView>& fields)
{
    const QStringView line = pane.at(k);
    auto wrong = [&] {
        QStringList names;
        for (qsizetype c = 0; c < count; ++c)
            names << cuts.headings[firstName + c];
        return QStringLiteral("ligne %1 : les valeurs ne sont pas celles des titres (%2)")
            .arg(pane.LineNumber(k))
            .arg(names.join(QStringLiteral(", ")));
    };
    if (!line.contains(u'=')) {
        const QList<QStringView> values = Words(line);
        if (values.size() != count) return wrong();
        for (qsizetype c = 0; c < count; ++c)
            fields.push_back(values[c]);
        return QString();
    }
    qsizetype valueStart = -1, found = 0;
    for (qsizetype equal = line.indexOf(u'='); equal >= 0; equal = line.indexOf(u'=', equal + 1)) {
        qsizetype nameEnd = equal;
        while (nameEnd > 0 && IsBlank(line[nameEnd - 1]))
            --nameEnd;
        qsizetype nameStart = nameEnd;
        while (nameStart > 0 && !IsBlank(line[nameStart - 1]))
            --nameStart;
        if (found >= count || line.sliced(nameStart, nameEnd - nameStart) != cuts.headings[firstName + found])
            return wrong();
        if (valueStart >= 0) fields.push_back(Trim(line.sliced(valueStart, nameStart - valueStart)));
        valueStart = equal + 1;
        ++found;
    }
    fields.push_back(Trim(line.sliced(valueStart)));
    return found == count ? QString() : wrong();
}

QString CutVector(const PaneLines& pane, qsizetype& k, qsizetype eoe, const RowCuts& cuts,
                  std::vector<QStringView>& fields)
{
    const QStringView line = pane.at(k);
    const qsizetype equal = line.indexOf(u'=');
    if (!IsVectorDate(line))
        return QStringLiteral(
                   "ligne %1 : « %2 » n'est pas la ligne de date d'un vecteur (« 2460310.5 = A.D. "
                   "2024-Jan-01 00:00:00.0000 TDB »)")
            .arg(pane.LineNumber(k))
            .arg(Trim(line).size() > 60 ? Trim(line).first(60).toString() + u'…' : Trim(line).toString());
    fields.clear();
    fields.push_back(Trim(line.first(equal)));
    fields.push_back(Trim(line.sliced(equal + 1)));
    qsizetype firstName = 2;
    const qsizetype first = k;
    for (const qsizetype count : cuts.valuesPerLine) {
        if (++k >= eoe || Trim(pane.at(k)).isEmpty())
            return QStringLiteral("ligne %1 : le vecteur de la date « %2 » s'arrête avant ses %3 lignes de valeurs")
                .arg(pane.LineNumber(first))
                .arg(fields[1])
                .arg(cuts.valuesPerLine.size());
        if (QString why = CutNamedValues(pane, k, firstName, count, cuts, fields); !why.isEmpty()) return why;
        firstName += count;
    }
    return QString();
}

}  // namespace

bool IsVectorDate(QStringView line)
{
    const qsizetype equal = line.indexOf(u'=');
    if (equal <= 0) return false;
    const QStringView after = Trim(line.sliced(equal + 1));
    return after.startsWith(u"A.D.") || after.startsWith(u"B.C.");
}

QString ReadHeadings(const PaneLines& pane, qsizetype soe, RowCuts& cuts)
{
    const qsizetype last = HeadingsLine(pane, soe);
    if (last < 0) return QStringLiteral("sans ligne de titres avant « $$SOE »");
    const QStringView line = pane.at(last);
    cuts.headingsLine = last;
    if (soe + 1 < pane.count && IsVectorDate(pane.at(soe + 1))) {
        cuts.form = RowForm::Vectors;
        return VectorHeadings(pane, last, cuts);
    }
    if (line.contains(u',')) {
        cuts.form = RowForm::Csv;
        for (QStringView h : line.split(u','))
            cuts.headings.append(Trim(h).toString());
        return QString();
    }
    cuts.form = RowForm::Aligned;
    AlignedHeadings(line, cuts);
    return QString();
}

QString ShortCsvRow(const PaneLines& pane, qsizetype k, size_t fields, qsizetype headings)
{
    return QStringLiteral("ligne %1 : %2 valeurs pour %3 colonnes").arg(pane.LineNumber(k)).arg(fields).arg(headings);
}

QString CutAlignedOrVector(const PaneLines& pane, qsizetype& k, qsizetype eoe, const RowCuts& cuts,
                           std::vector<QStringView>& fields, std::vector<QStringView>& words)
{
    return cuts.form == RowForm::Aligned ? CutAligned(pane, k, cuts, fields, words)
                                         : CutVector(pane, k, eoe, cuts, fields);
}

}  // namespace eph::horizons
