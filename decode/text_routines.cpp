#include "decode/text_routines.h"

#include <QVarLengthArray>

#include <algorithm>

namespace eph {

// --- SplitLine -----------------------------------------------------------

QStringView FieldList::operator[](qsizetype i) const
{
    const Field& f = m_fields[static_cast<size_t>(i)];
    return f.unescaped ? QStringView(m_scratch).sliced(f.start, f.length) : m_line.sliced(f.start, f.length);
}

QStringView FieldList::at(qsizetype i) const
{
    if (i < 0 || i >= count()) throw ConversionError(ListIndexMessage(i));
    return (*this)[i];
}

QStringList FieldList::toStringList() const
{
    QStringList out;
    out.reserve(count());
    for (qsizetype i = 0; i < count(); ++i)
        out.append((*this)[i].toString());
    return out;
}

void SplitLine(QStringView line, QChar separator, FieldList& list, qsizetype limit)
{
    // Whatever follows a NUL is not part of the line.
    const qsizetype nul = line.indexOf(QChar(0));
    if (nul >= 0) line = line.first(nul);

    list.m_line = line;
    list.m_fields.clear();
    list.m_scratch.resize(0);  // keeps its storage for the next row
    const qsizetype n = line.size();
    const char16_t sep = separator.unicode();
    const char16_t* s = line.utf16();
    auto isBlank = [](char16_t c) { return c >= 1 && c <= 32; };
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(s[i]))
            ++i;
    };

    skipBlanks();
    while (i < n && (limit < 0 || list.count() < limit)) {
        if (s[i] == u'"') {
            const qsizetype start = ++i;
            bool doubled = false;
            while (i < n) {
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (doubled) {
                const qsizetype at = list.m_scratch.size();
                for (qsizetype j = start; j < i; ++j) {
                    list.m_scratch.append(QChar(s[j]));
                    if (s[j] == u'"') ++j;  // inside the quotes every quote is doubled
                }
                list.m_fields.push_back({at, list.m_scratch.size() - at, true});
            } else {
                list.m_fields.push_back({start, i - start, false});
            }
            if (i < n) ++i;  // the closing quote
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(s[i]) && s[i] != sep)
                ++i;
            list.m_fields.push_back({start, i - start, false});
        }
        skipBlanks();
        if (i < n && s[i] == sep) {
            if (i == n - 1) list.m_fields.push_back({i + 1, 0, false});
            ++i;
            skipBlanks();
        }
    }
}

// --- Numbers and angles --------------------------------------------------

long double StrToFloatLocal(QStringView text, const RegionalSettings& rs)
{
    const QChar from = rs.DecimalSeparator == u'.' ? QChar(u',') : QChar(u'.');
    const QChar to = rs.DecimalSeparator == u'.' ? QChar(u'.') : rs.DecimalSeparator;
    const qsizetype at = text.indexOf(from);
    if (at < 0) return StrToFloat(text, rs);
    QVarLengthArray<QChar, 64> copy(text.begin(), text.end());
    copy[at] = to;
    return StrToFloat(QStringView(copy.data(), copy.size()), rs);
}

QString DegMinSecToStr(QStringView degrees, QStringView minutes, QStringView seconds, const RegionalSettings& rs)
{
    const bool negative = degrees.startsWith(u'-');
    if (negative) degrees = degrees.sliced(1);
    // Left to right, so that the first bad text is the one reported.
    long double value = StrToInt(degrees);
    value += StrToInt(minutes) / 60.0L;
    value += StrToFloatLocal(seconds, rs) / 3600.0L;
    if (negative) value = -value;
    return FloatToStrF(value, rs);
}

QString ConvertAngle(QStringView text, const RegionalSettings& rs)
{
    if (!text.contains(u'°') && !text.contains(u'\'')) return text.toString();
    // Any character other than a sign, a point or a digit empties the
    // buffer, so the buffer is always the run of such characters just
    // before the current one: a view of the text, never a copy.
    QStringView degrees = u"0", minutes = u"0", seconds = u"0";
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'+' || u == u'-' || u == u'.' || (u >= u'0' && u <= u'9')) continue;
        const QStringView buffer = text.sliced(start, i - start);
        if (u == u'°') degrees = buffer;
        else if (u == u'\'') minutes = buffer;
        else if (u == u'"') seconds = buffer;
        start = i + 1;
    }
    return DegMinSecToStr(degrees, minutes, seconds, rs);
}

// --- Times and dates -----------------------------------------------------

QString NormaliseTime(QStringView text)
{
    QString t;
    NormaliseTimeInto(text, t);
    return t;
}

void NormaliseTimeInto(QStringView text, QString& t)
{
    const qsizetype dot = text.indexOf(u'.');
    t.resize(0);  // keeps the storage of the previous row
    t.append(dot >= 0 ? text.first(dot) : text);
    for (qsizetype blank = t.indexOf(u' '); blank >= 0; blank = t.indexOf(u' ', blank)) {
        t[blank] = u':';
        if (blank + 1 < t.size() && t[blank + 1] == u' ') t[blank + 1] = u'0';
    }
    if (t.count(u':') <= 1) t.prepend(QStringLiteral("0:"));
}

void SplitDateTime(QStringView token, AnalysisRun& run)
{
    const qsizetype tpos = token.indexOf(u'T');
    if (tpos < 0) return;
    QStringView time = token.sliced(tpos + 1);
    const qsizetype dot = time.indexOf(u'.');
    if (dot >= 0) time = time.first(dot);
    QStringView date = token.first(tpos);
    // Both texts keep their storage from row to row.
    run.DateText.resize(0);
    run.TimeText.resize(0);
    run.TimeText.append(time);
    const qsizetype dash = date.indexOf(u'-');
    if (dash >= 0) {
        const QStringView year = date.first(dash);
        date = date.sliced(dash + 1);
        const qsizetype dash2 = date.indexOf(u'-');
        if (dash2 >= 0) {
            run.DateText.append(date.sliced(dash2 + 1)).append(u'/').append(date.first(dash2)).append(u'/').append(year);
            return;
        }
    }
    run.DateText.append(date);
}

// --- Repairs -------------------------------------------------------------

QString StripNulChars(QStringView text)
{
    QString out = text.toString();
    out.remove(QChar(0));
    return out;
}

namespace {
struct Repair {
    const char16_t* sequence;
    const char16_t* replacement;
};
// UTF-8 forms of è, é, the en dash, É, °, the prime and the double prime as
// they read when their bytes were taken as Windows-1252; tried in this order.
const Repair kRepairs[] = {
    {u"\u00C3\u00A8", u"\u00E8"},
    {u"\u00C3\u00A9", u"\u00E9"},
    {u"\u00E2\u20AC\u201C", u"-"},
    {u"\u00C3\u2030", u"\u00C9"},
    {u"\u00C2\u00B0", u"\u00B0"},
    {u"\u00E2\u20AC\u00B2", u"'"},
    {u"\u00E2\u20AC\u00B3", u"\""},
};

bool MayNeedRepair(const QString& line)
{
    // Every sequence starts with one of these three; most lines hold none.
    return std::any_of(line.cbegin(), line.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x00C2 && (u == 0x00C3 || u == 0x00E2 || u == 0x00C2);
    });
}
}  // namespace

// Repeating passes that each mend the first occurrence of every sequence
// would take one pass per occurrence: quadratic on a long pasted line. No
// sequence ends with the start of another, and no replacement starts one,
// so the mending always ends in the same text whatever the order; it is
// reached in one sweep by checking the end of the text written so far after
// each character (a mended degree sign can complete a new sequence with the
// character before it, hence the loop).
QString RepairLine(QStringView line)
{
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        out.append(c);
        for (bool mended = true; mended;) {
            mended = false;
            for (const Repair& r : kRepairs) {
                const QStringView seq(r.sequence);
                if (!out.endsWith(seq)) continue;
                out.chop(seq.size());
                out.append(QStringView(r.replacement));
                mended = true;
                break;
            }
        }
    }
    return out;
}

void RepairAccents(QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Read-only until a line needs mending, so that a list shared with
        // the caller is not copied for nothing.
        if (!MayNeedRepair(lines.at(i))) continue;
        QString repaired = RepairLine(lines.at(i));
        if (repaired != lines.at(i)) lines[i] = std::move(repaired);
    }
}

}  // namespace eph
