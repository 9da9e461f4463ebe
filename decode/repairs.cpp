#include "decode/repairs.h"

#include "model/scan.h"

#include <algorithm>

namespace eph {

namespace {
struct Repair {
    const char16_t* sequence;
    const char16_t* replacement;
};
// UTF-8 forms of è, é, the en dash, É, °, the prime and the double prime as
// they read when their bytes were taken as Windows-1252; tried in this order.
const Repair kRepairs[] = {
    {u"\u00C3\u00A8", u"\u00E8"},   {u"\u00C3\u00A9", u"\u00E9"}, {u"\u00E2\u20AC\u201C", u"-"},
    {u"\u00C3\u2030", u"\u00C9"},   {u"\u00C2\u00B0", u"\u00B0"}, {u"\u00E2\u20AC\u00B2", u"'"},
    {u"\u00E2\u20AC\u00B3", u"\""},
};

bool MayNeedRepair(QStringView line)
{
    // Every sequence starts with one of these three; most lines hold none,
    // and most hold no character as high as them, which is checked first.
    const char16_t* s = line.utf16();
    if (!AnyAtLeast(s, line.size(), 0x00C2)) return false;
    return std::any_of(s, s + line.size(), [](char16_t u) { return u == 0x00C3 || u == 0x00E2 || u == 0x00C2; });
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

void RepairAccents(TextLines& lines)
{
    auto repair = [&lines](qsizetype i) {
        const QString repaired = RepairLine(lines[i]);
        if (repaired != lines[i]) lines.Replace(i, repaired);
    };
    if (!lines.InBufferOrder()) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (MayNeedRepair(lines[i])) repair(i);
        return;
    }
    // Lines that follow one another in the buffer: the first characters of
    // the sequences are searched for in the whole buffer at once, which
    // goes over a paste of 50 MB with hardly a stop. A mended line goes to
    // the buffer's end; the lines after it stay where they were.
    LineMarks starts(lines, [](const char16_t* s, qsizetype i, qsizetype n) {
        return FindAnyOfFar(s, i, n, 0x00C3, 0x00E2, 0x00C2, 0x00C2);
    });
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (starts.Holds(lines[i])) repair(i);
}

}  // namespace eph
