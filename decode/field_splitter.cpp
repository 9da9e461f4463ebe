#include "decode/field_splitter.h"

#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <cstdint>

namespace eph {

void FieldList::ThrowOutside(qsizetype i) { throw ConversionError(ListIndexMessage(i)); }

QStringList FieldList::ToStringList() const
{
    QStringList out;
    out.reserve(count());
    for (qsizetype i = 0; i < count(); ++i)
        out.append((*this)[i].toString());
    return out;
}

namespace {

// A line whose separator is itself a blank (a tab, a space), with no NUL
// and no field opening with a quote: its fields are the runs of characters
// above 32 (a quote inside a field, as in 12.00", is an ordinary
// character). False, the list left to the general splitter, when a NUL or
// a quoted field turns up. A field is looked at only where it starts: one
// past the limit is never read, by either splitter.
bool SplitOnBlanks(const char16_t* s, qsizetype n, std::vector<FieldList::Field>& fields, qsizetype limit,
                   bool mayHoldNul)
{
    const auto count = static_cast<size_t>(limit < 0 ? n + 1 : limit);
    std::uint32_t nuls = 0;
    bool quoted = false;
    ForEachRun(
        s, n,
        [&nuls, mayHoldNul](const char16_t* p) {
            if (mayHoldNul) nuls |= EqualBits(p, 0);
            return AtMostBits(p, 32);
        },
        [&](qsizetype start, qsizetype end) {
            if (s[start] == u'"') {
                quoted = true;
                return false;
            }
            fields.push_back({start, end - start});
            return fields.size() < count;
        });
    return !quoted && !nuls;
}

// The general rules, for any separator and any line: each field is handed
// to `field` (its start, its end, whether it holds doubled quotes), which
// says whether to go on. The line must hold no NUL.
template <typename Field>
void WalkFields(const char16_t* s, qsizetype n, char16_t sep, Field&& field)
{
    qsizetype i = 0;
    // No NUL is left, so a blank is any code up to 32.
    auto skipBlanks = [&] {
        while (i < n && s[i] <= 32)
            ++i;
    };
    skipBlanks();
    while (i < n) {
        bool more = true;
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
            more = field(start, i, doubled);
            if (i < n) ++i;  // the closing quote
        } else {
            const qsizetype start = i;
            i = FindBlankOr(s, i, n, sep);
            more = field(start, i, false);
        }
        skipBlanks();
        if (i < n && s[i] == sep) {
            if (i == n - 1) more = field(i + 1, i + 1, false) && more;
            ++i;
            skipBlanks();
        }
        if (!more) return;
    }
}

// A separator that is itself a blank (a tab, a space): the fields are the
// runs of characters above 32, unless a NUL or a quoted field turns up.
bool BlankSeparated(QChar separator) { return separator.unicode() > 0 && separator.unicode() <= 32; }

}  // namespace

void SplitLine(QStringView line, QChar separator, FieldList& list, qsizetype limit, bool mayHoldNul)
{
    if (FastPaths() && BlankSeparated(separator) && limit != 0) {
        list.m_line = line;
        list.m_fields.clear();
        if (!list.m_scratch.isEmpty()) list.m_scratch.resize(0);
        if (SplitOnBlanks(line.utf16(), line.size(), list.m_fields, limit, mayHoldNul)) return;
    }
    // Whatever follows a NUL is not part of the line.
    line = line.first(FindEither(line.utf16(), 0, line.size(), 0, 0));

    list.m_line = line;
    list.m_fields.clear();
    if (!list.m_scratch.isEmpty()) list.m_scratch.resize(0);  // keeps its storage for the next row
    if (limit == 0) return;
    const char16_t* s = line.utf16();
    WalkFields(s, line.size(), separator.unicode(), [&](qsizetype start, qsizetype end, bool doubled) {
        if (doubled) {
            const qsizetype at = list.m_scratch.size();
            for (qsizetype j = start; j < end; ++j) {
                list.m_scratch.append(QChar(s[j]));
                if (s[j] == u'"') ++j;  // inside the quotes every quote is doubled
            }
            list.m_fields.push_back({~at, list.m_scratch.size() - at});
        } else {
            list.m_fields.push_back({start, end - start});
        }
        return limit < 0 || list.count() < limit;
    });
}

qsizetype CountFields(QStringView line, QChar separator)
{
    line = line.first(FindEither(line.utf16(), 0, line.size(), 0, 0));
    qsizetype count = 0;
    WalkFields(line.utf16(), line.size(), separator.unicode(), [&count](qsizetype, qsizetype, bool) {
        ++count;
        return true;
    });
    return count;
}

qsizetype FieldCount(const FieldList& fields, qsizetype limit, QChar separator)
{
    return limit >= 0 && fields.count() >= limit ? CountFields(fields.Line(), separator) : fields.count();
}

}  // namespace eph

namespace eph {

QStringList CutAtSeparator(QStringView line, QChar separator, qsizetype limit, qsizetype* total)
{
    QStringList cells;
    QString cell;
    qsizetype count = 0;
    bool quoted = false;
    bool started = false;  // the cell holds a character other than a blank
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool end = i == line.size();
        const QChar c = end ? QChar() : line[i];
        // A quote opens a quoted cell only as its first character: the
        // seconds' mark of 24°31'12" is part of the value.
        if (!end && c == u'"' && (quoted || !started)) {
            started = true;
            if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                cell.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if (end || (!quoted && c == separator) || c.isNull()) {
            if (cells.size() < limit) cells.append(Trim(cell).toString());
            ++count;
            cell.clear();
            started = false;
            if (end || c.isNull() || (cells.size() >= limit && !total)) break;
            continue;
        }
        started = started || !IsBlank(c);
        // past the limit, the cells are only counted
        if (cells.size() < limit) cell.append(c);
    }
    if (total) *total = count;
    return cells;
}

}  // namespace eph
