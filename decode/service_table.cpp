#include "decode/service_table.h"

#include "model/acquisition.h"
#include "model/text_helpers.h"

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

bool ServiceTable::AddRow(QStringList values, int line)
{
    if (m_rows.size() > kRowCapacity) return false;
    for (QString& v : values) {
        // The splitter ends a line at a NUL: none may stay inside a value.
        v.remove(QChar(0));
        if (IsMissing(v)) v = QString();
    }
    m_rows.append(std::move(values));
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

void ServiceTable::Write(QStringList& lines, std::vector<int>& numbers, QStringList& labels,
                         QList<AnalysisWarning>& warnings) const
{
    // Which columns are carried: the date always (a missing date is an
    // error of its row), the others when no row misses a value.
    std::vector<bool> carried(static_cast<size_t>(m_columns.size()), true);
    for (qsizetype c = 1; c < m_columns.size(); ++c) {
        if (m_repeated[static_cast<size_t>(c)]) {
            carried[static_cast<size_t>(c)] = false;
            continue;
        }
        for (qsizetype r = 0; r < m_rows.size(); ++r) {
            if (c < m_rows[r].size() && !m_rows[r][c].isNull()) continue;
            carried[static_cast<size_t>(c)] = false;
            warnings.append({m_rowLines[static_cast<size_t>(r)],
                             QStringLiteral("la colonne %1 a une valeur non disponible : elle n'est pas envoyée")
                                 .arg(m_columns[c].source),
                             false});
            break;
        }
    }
    auto join = [&](auto cell) {
        QString line;
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (!carried[static_cast<size_t>(c)]) continue;
            if (c > 0) line.append(u'\t');
            line.append(cell(c));
        }
        return line;
    };
    lines.clear();
    numbers.clear();
    labels.clear();
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (!carried[static_cast<size_t>(c)]) continue;
        const ServiceColumn& column = m_columns[c];
        labels << (column.place > 0 ? QStringLiteral("colonne %1 (%2)").arg(column.place).arg(column.source)
                                    : QStringLiteral("colonne %1").arg(column.source));
    }
    lines.append(join([&](qsizetype c) { return m_columns[c].heading; }));
    // The splitter runs blanks and tabs together, so no field may be empty:
    // an empty unit is written "undefined", which the vocabulary clears.
    lines.append(join([&](qsizetype c) {
        const QString unit = OneField(m_columns[c].unit);
        return unit.isEmpty() ? QStringLiteral("undefined") : unit;
    }));
    numbers.push_back(m_headingLine);
    numbers.push_back(m_headingLine);
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const QStringList& row = m_rows[r];
        // A missing date stays visible, for its row's error to name it.
        lines.append(join([&](qsizetype c) {
            const QString value = c < row.size() ? row[c] : QString();
            return value.isNull() ? QStringLiteral("?") : value;
        }));
        numbers.push_back(m_rowLines[static_cast<size_t>(r)]);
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

QString HoursText(const QList<QStringView>& parts)
{
    // The row reader takes hours:minutes:seconds and reads the seconds'
    // fraction apart; no sign before the hours.
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(u':');
        out.append(i == 0 && parts[i].startsWith(u'+') ? parts[i].sliced(1) : parts[i]);
    }
    return out;
}

QString DegreesText(const QList<QStringView>& parts)
{
    static constexpr char16_t kMarks[] = {u'°', u'\'', u'"'};
    QString out;
    for (qsizetype i = 0; i < parts.size() && i < 3; ++i)
        out.append(parts[i]).append(QChar(kMarks[i]));
    return out;
}

QList<QStringView> Words(QStringView line)
{
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool blank = i == line.size() || IsBlank(line[i]);
        if (blank && start >= 0) {
            words.append(line.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return words;
}

QList<QStringView> SexagesimalParts(QStringView value)
{
    QList<QStringView> parts;
    for (QStringView word : Words(value))
        for (QStringView part : word.split(u':'))
            if (!part.isEmpty()) parts.append(part);
    return parts;
}

bool IsMissing(QStringView value)
{
    return value.isEmpty() || value == u"n.a." || value.compare(u"NaN", Qt::CaseInsensitive) == 0;
}

}  // namespace eph
