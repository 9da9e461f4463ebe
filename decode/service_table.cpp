#include "decode/service_table.h"

#include "model/acquisition.h"
#include "model/text_helpers.h"

#include <algorithm>

namespace eph {

void ServiceTable::SetColumns(QList<ServiceColumn> columns, int line)
{
    m_columns = std::move(columns);
    m_headingLine = line;
    m_repeated.assign(static_cast<size_t>(m_columns.size()), false);
    for (qsizetype c = 1; c < m_columns.size(); ++c) {
        for (qsizetype d = 0; d < c && !m_repeated[static_cast<size_t>(c)]; ++d)
            m_repeated[static_cast<size_t>(c)] = m_columns[d].heading == m_columns[c].heading;
        if (m_repeated[static_cast<size_t>(c)]) leftOut << m_columns[c].source;
    }
}

bool ServiceTable::AddRow(const QStringList& values, int line)
{
    if (RowCount() > kRowCapacity) return false;
    m_rows.push_back({static_cast<qsizetype>(m_lengths.size()), values.size(), m_text.size()});
    for (const QString& v : values) {
        // The splitter ends a line at a NUL: none may stay inside a value.
        const qsizetype before = m_text.size();
        if (v.contains(QChar(0))) {
            for (const QChar c : v)
                if (!c.isNull()) m_text.append(c);
        } else {
            m_text.append(v);
        }
        if (IsMissing(QStringView(m_text).sliced(before))) {
            m_text.truncate(before);
            m_lengths.push_back(kLeftOut);
        } else {
            m_lengths.push_back(m_text.size() - before);
        }
    }
    m_rowLines.push_back(line);
    return true;
}

namespace {
// A unit of several words ("km s-1") written as one field ("km·s-1").
QString OneField(const QString& unit)
{
    QString out;
    for (QStringView w : Words(unit)) {
        if (!out.isEmpty()) out.append(u'·');
        out.append(w);
    }
    return out;
}
}  // namespace

void ServiceTable::Write(TextLines& lines, std::vector<int>& numbers, QStringList& labels,
                         QList<AnalysisWarning>& warnings) const
{
    const qsizetype columns = m_columns.size();
    // Where each row's values start, and the value of row r, column c
    // (a null text when left out or missing).
    std::vector<qsizetype> starts;
    auto value = [&](size_t r, qsizetype c) -> QStringView {
        const Row& row = m_rows[r];
        if (c >= row.values) return QStringView();
        const qsizetype length = m_lengths[static_cast<size_t>(row.firstValue + c)];
        if (length == kLeftOut) return QStringView();
        return QStringView(m_text).sliced(starts[static_cast<size_t>(row.firstValue + c)], length);
    };
    starts.reserve(m_lengths.size());
    for (const Row& row : m_rows) {
        qsizetype at = row.start;
        for (qsizetype c = 0; c < row.values; ++c) {
            starts.push_back(at);
            at += std::max<qsizetype>(m_lengths[static_cast<size_t>(row.firstValue + c)], 0);
        }
    }

    // Which columns are carried: the date always (a missing date is an
    // error of its row), the others when no row misses a value.
    std::vector<bool> carried(static_cast<size_t>(columns), true);
    for (qsizetype c = 1; c < columns; ++c) {
        if (m_repeated[static_cast<size_t>(c)]) {
            carried[static_cast<size_t>(c)] = false;
            continue;
        }
        for (size_t r = 0; r < m_rows.size(); ++r) {
            if (!value(r, c).isNull()) continue;
            carried[static_cast<size_t>(c)] = false;
            warnings.append({m_rowLines[r],
                             QStringLiteral("la colonne %1 a une valeur non disponible : elle n'est pas envoyée")
                                 .arg(m_columns[c].source),
                             false});
            break;
        }
    }
    QString line;
    auto write = [&](auto cell) {
        line.resize(0);  // keeps its storage from line to line
        for (qsizetype c = 0; c < columns; ++c) {
            if (!carried[static_cast<size_t>(c)]) continue;
            if (c > 0) line.append(u'\t');
            line.append(cell(c));
        }
        lines.Append(line);
    };
    lines = TextLines();
    lines.Reserve(m_text.size() + static_cast<qsizetype>(m_rows.size()) * (columns + 1), RowCount() + 2);
    numbers.clear();
    labels.clear();
    for (qsizetype c = 0; c < columns; ++c) {
        if (!carried[static_cast<size_t>(c)]) continue;
        const ServiceColumn& column = m_columns[c];
        labels << (column.place > 0 ? QStringLiteral("colonne %1 (%2)").arg(column.place).arg(column.source)
                                    : QStringLiteral("colonne %1").arg(column.source));
    }
    write([&](qsizetype c) { return QStringView(m_columns[c].heading); });
    // The splitter runs blanks and tabs together, so no field may be empty:
    // an empty unit is written "undefined", which the vocabulary clears.
    QStringList units;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString unit = OneField(m_columns[c].unit);
        units << (unit.isEmpty() ? QStringLiteral("undefined") : unit);
    }
    write([&](qsizetype c) { return QStringView(units[c]); });
    numbers.reserve(m_rows.size() + 2);
    numbers.push_back(m_headingLine);
    numbers.push_back(m_headingLine);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // A missing date stays visible, for its row's error to name it.
        write([&](qsizetype c) {
            const QStringView v = value(r, c);
            return v.isNull() ? QStringView(u"?") : v;
        });
        numbers.push_back(m_rowLines[r]);
    }
}

ServiceRead ServiceRead::Refuse(Layout layout, QString why)
{
    ServiceRead read;
    read.outcome = Outcome::Refused;
    read.table.layout = layout;
    read.refusal = std::move(why);
    return read;
}

QString AliasOf(QStringView heading, const HeadingAlias* table, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        if (heading.compare(QStringView(table[i].service), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(table[i].vocabulary);
    return QString();
}

void AppendHoursText(QString& out, const QList<QStringView>& parts)
{
    // The row reader takes hours:minutes:seconds and reads the seconds'
    // fraction apart; no sign before the hours.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(u':');
        out.append(i == 0 && parts[i].startsWith(u'+') ? parts[i].sliced(1) : parts[i]);
    }
}

void AppendDegreesText(QString& out, const QList<QStringView>& parts)
{
    static constexpr char16_t kMarks[] = {u'°', u'\'', u'"'};
    for (qsizetype i = 0; i < parts.size() && i < 3; ++i)
        out.append(parts[i]).append(QChar(kMarks[i]));
}

QString HoursText(const QList<QStringView>& parts)
{
    QString out;
    AppendHoursText(out, parts);
    return out;
}

QString DegreesText(const QList<QStringView>& parts)
{
    QString out;
    AppendDegreesText(out, parts);
    return out;
}

void Words(QStringView line, QList<QStringView>& words)
{
    words.clear();  // keeps its storage from row to row
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i == n) return;
        const qsizetype start = i;
        while (i < n && !IsBlank(line[i]))
            ++i;
        words.append(line.sliced(start, i - start));
    }
}

QList<QStringView> Words(QStringView line)
{
    QList<QStringView> words;
    Words(line, words);
    return words;
}

void SexagesimalParts(QStringView value, QList<QStringView>& parts)
{
    parts.clear();
    const qsizetype n = value.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && value[i] != u':' && !IsBlank(value[i])) continue;
        if (i > start) parts.append(value.sliced(start, i - start));
        start = i + 1;
    }
}

QList<QStringView> SexagesimalParts(QStringView value)
{
    QList<QStringView> parts;
    SexagesimalParts(value, parts);
    return parts;
}

bool IsMissing(QStringView value)
{
    switch (value.size()) {
    case 0:
        return true;
    case 3:
        return value.compare(u"NaN", Qt::CaseInsensitive) == 0;
    case 4:
        return value == u"n.a.";
    default:
        return false;
    }
}

}  // namespace eph
