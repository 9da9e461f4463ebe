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
        if (!MayNeedRepair(lines[i])) return;
        const QString repaired = RepairLine(lines[i]);
        if (repaired != lines[i]) lines.Replace(i, repaired);
    };
    const std::vector<quint32>* high = lines.HighChars();
    if (!high) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            repair(i);
        return;
    }
    // A text cut whole says where its high characters lie: only the lines
    // there are looked at, which a paste of 50 MB of numbers never reaches
    // past its header. They are listed before any is mended, since a
    // mended line moves to the buffer's end.
    const char16_t* base = QStringView(lines.Text()).utf16();
    auto start = [&](qsizetype k) { return lines[k].utf16() - base; };
    std::vector<qsizetype> touched;
    qsizetype k = 0;
    for (const quint32 at : *high) {
        // the first line that ends past `at`, then those that start before
        // its 16 characters end
        while (k < lines.size() && start(k) + lines[k].size() <= qsizetype(at))
            ++k;
        for (qsizetype j = k; j < lines.size() && start(j) < qsizetype(at) + 16; ++j)
            if (touched.empty() || touched.back() < j) touched.push_back(j);
    }
    for (const qsizetype i : touched)
        repair(i);
}

}  // namespace eph
