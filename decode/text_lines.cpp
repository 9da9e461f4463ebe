#include "decode/text_lines.h"

#include "model/scan.h"

#include <utility>

namespace eph {

TextLines::TextLines(QString text) : m_text(std::move(text))
{
    const char16_t* s = QStringView(m_text).utf16();
    const qsizetype n = m_text.size();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = FindEither(s, start, n, u'\n', u'\r');
        m_lines.push_back({start, end - start});
        if (end == n) break;
        start = end + 1 + (s[end] == u'\r' && end + 1 < n && s[end + 1] == u'\n');
    }
}

TextLines::TextLines(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size();
    m_text.reserve(size);
    m_lines.reserve(static_cast<size_t>(lines.size()));
    for (const QString& line : lines) {
        m_lines.push_back({m_text.size(), line.size()});
        m_text.append(line);
    }
}

void TextLines::Replace(qsizetype i, QStringView line)
{
    // `line` may be a view of this very buffer, which the append moves.
    const QString copy = line.toString();
    m_lines[static_cast<size_t>(i)] = {m_text.size(), copy.size()};
    m_text.append(copy);
    ++m_revision;
}

QString TextLines::Joined() const
{
    QString out;
    out.reserve(m_text.size() + size());
    for (qsizetype i = 0; i < size(); ++i) {
        if (i > 0) out.append(u'\n');
        out.append((*this)[i]);
    }
    return out;
}

QStringList TextLines::ToStringList() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append((*this)[i].toString());
    return out;
}

bool TextLines::operator==(const TextLines& other) const
{
    if (size() != other.size()) return false;
    for (qsizetype i = 0; i < size(); ++i)
        if ((*this)[i] != other[i]) return false;
    return true;
}

}  // namespace eph
