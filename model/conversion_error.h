#pragma once
// The error of a text that does not convert, or of an index that a text
// gave and that lies outside a list or the table. It carries the French
// message shown to the user, which other programs and the tests rely on
// word for word. The analysis turns it into its report; only the document
// (a value it cannot carry) lets it reach a command.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <exception>

namespace eph {

class ConversionError : public std::exception {
public:
    explicit ConversionError(QString message);
    const QString& Message() const noexcept { return m_message; }
    // One plain line saying where and what was expected, added by whoever
    // knows (the row reader knows the line and the column).
    const QString& Detail() const noexcept { return m_detail; }
    void SetDetail(QString detail) { m_detail = std::move(detail); }
    // Where a row's value stopped the reading: its 1-based line in the
    // user's text and its 0-based column; 0 and -1 when not in a row.
    int Line() const noexcept { return m_line; }
    int Column() const noexcept { return m_column; }
    void SetPlace(int line, int column)
    {
        m_line = line;
        m_column = column;
    }
    // The message, and the detail on a line of its own when there is one.
    QString Full() const { return m_detail.isEmpty() ? m_message : m_message + u'\n' + m_detail; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_detail;
    QByteArray m_utf8;
    int m_line = 0;
    int m_column = -1;
};

// "Index de liste hors limites (i)".
QString ListIndexMessage(qsizetype index);
// "'text' n'est pas une date correcte".
QString DateMessage(QStringView text);

}  // namespace eph
