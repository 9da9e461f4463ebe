#pragma once
// The lines of a text held in one buffer, with where each line starts: a
// page of 10 001 rows is read with a handful of allocations instead of one
// string per line, and each line is a view of the buffer. Places are kept
// in 32 bits, which halves the memory a paste of 50 MB needs for them: a
// text is held up to 4 Gi characters (8 GB), far beyond any clipboard or
// file, and cut there.

#include "model/fast_paths.h"
#include "model/scan.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace eph {

class TextLines {
public:
    TextLines() = default;
    // Cuts the text at CR LF, LF or CR, as a paste gives its lines: a final
    // line break leaves an empty last line (which the pane does not count).
    // The search goes in steps of the widest width the processor has unless
    // told otherwise, so that each is tested anywhere.
    explicit TextLines(QString text, SearchWidth width = SearchWidth::Widest);
    explicit TextLines(const QStringList& lines);

    qsizetype size() const { return static_cast<qsizetype>(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    // Line i, which must exist; the view lasts until the next Replace.
    QStringView operator[](qsizetype i) const
    {
        const Span& span = m_lines[static_cast<size_t>(i)];
        return QStringView(m_text).sliced(span.start, span.length);
    }
    QStringView last() const { return (*this)[size() - 1]; }
    // The buffer the lines are views of, to share (never to change).
    const QString& Text() const { return m_text; }
    // Whether the text it was cut from held a NUL, or a line put in place
    // of one of its lines since (false when built line by line).
    bool HeldNul() const { return m_nul; }
    // Whether a line may hold a NUL: false only when none was in the text
    // it was cut from, nor in a line put in its place.
    bool MayHoldNul() const { return m_nul || m_unsearched || !FastPaths(); }

    // Line i becomes `line` (a repair); its text goes at the end of the
    // buffer (unless that would pass the limit: the line then stays as it
    // was). Counted by Revision(), so that a viewer knows to show the text
    // again.
    void Replace(qsizetype i, QStringView line);
    int Revision() const { return m_revision; }

    // A line added after the last one, for a text built line by line
    // (false, and nothing added, past the limit); Reserve makes room for
    // what is to come, in characters and lines.
    bool Append(QStringView line);
    void Reserve(qsizetype chars, qsizetype lines);
    // Whether the lines follow one another in the buffer, as they do until
    // one is replaced.
    bool InBufferOrder() const { return m_revision == 0; }
    // Where the characters from U+00C2 up lie in a text cut whole, before
    // any line is replaced: each entry p says that one or more lie among
    // the 16 characters from p, and every one lies in some entry's 16, in
    // increasing order. Null when unknown: a text built otherwise, a line
    // replaced, or too many of them to be worth keeping (a text in Greek).
    // The accents' repairs, whose sequences all start that high, then look
    // only there, without a second pass over a paste of 50 MB.
    const std::vector<quint32>* HighChars() const
    {
        return m_highKnown && m_revision == 0 && FastPaths() ? &m_high : nullptr;
    }

    QStringList ToStringList() const;

private:
    struct Span {
        quint32 start = 0;
        quint32 length = 0;
    };
    static constexpr qsizetype kMaxChars = 0xFFFFFFFF;
    static constexpr char16_t kHighChar = 0x00C2;
    static constexpr size_t kHighLimit = 1 << 16;  // places of high characters kept
    QString m_text;
    std::vector<Span> m_lines;
    int m_revision = 0;
    bool m_nul = false;
    bool m_unsearched = false;  // lines added by Append, not searched for NULs
    std::vector<quint32> m_high;
    bool m_highKnown = false;
};

// Whether line after line holds one of some characters, for a reader that
// looks at every line of a long text for a few marks that most lines lack
// (a service's file of 10 001 rows read as a page would be). When the lines
// follow one another in the buffer, as they do until one is replaced, the
// buffer is searched once in all rather than line by line: a search that
// finds a mark further on answers for every line before it. `find(s, i, n)`
// gives the first index from i on (below n) holding a mark, n if none.
template <class Find>
class LineMarks {
public:
    LineMarks(const TextLines& text, Find find)
        : m_text(text), m_find(find), m_inOrder(FastPaths() && text.InBufferOrder())
    {
    }
    // Whether `line`, a view of the text's buffer, holds a mark; the lines
    // are asked in the order they follow in the buffer.
    bool Holds(QStringView line)
    {
        if (line.isEmpty()) return false;
        const char16_t* s = line.utf16();
        if (!m_inOrder) return m_find(s, 0, line.size()) < line.size();
        const char16_t* base = QStringView(m_text.Text()).utf16();
        const qsizetype start = s - base, end = start + line.size();
        if (m_hit < start) m_hit = m_find(base, start, m_text.Text().size());
        return m_hit < end;
    }

private:
    const TextLines& m_text;
    Find m_find;
    bool m_inOrder;
    qsizetype m_hit = -1;  // the first mark from the last search on
};

}  // namespace eph
