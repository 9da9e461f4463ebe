#pragma once
// Reading any input file into lines (encoding, line ends, NUL characters),
// shared by the window's "Ouvrir..." and the converter, and cutting a pasted
// text into the pane's lines.

#include "decode/text_lines.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace eph {

// Decodes a file's bytes: a UTF-8, UTF-16LE or UTF-16BE byte-order mark
// decides; otherwise valid UTF-8 is read as UTF-8, anything else as
// Windows-1252 (the code page of French Windows). Lines end at CR LF, LF or
// CR; the lines are those a paste of the same text gives (a final line
// break leaves an empty last line, which the pane does not count). NUL
// characters are removed from every line.
TextLines DecodeTextFile(const QByteArray& bytes);
// The same once decoded: the text's lines, the NULs taken out.
TextLines TextLinesWithoutNul(QString text);

struct TextFile {
    bool ok = false;
    TextLines lines;
    QString error;   // in French, when not ok
    QString detail;  // one plain line more, when there is something to add
};

// Why bytes are no text file to read, in one French line that says what
// to do (a spreadsheet's workbook, an image, an empty file...); nothing
// when they are text.
std::optional<QString> NotTextDetail(const QByteArray& bytes);

// Reads and decodes a whole device (a file, the standard input) as
// DecodeTextFile decodes its bytes, `pieceBytes` at a time: the bytes read
// are let go as their text is made, so that the text alone is held at the
// end. `sizeHint`, when known, makes room for the text at once. Bytes that
// are no text give the French message and no lines.
TextFile ReadTextDevice(QIODevice& in, qint64 sizeHint = -1, qsizetype pieceBytes = 4 << 20);

// Reads and decodes a whole file; an unreadable one gives the French
// input/output message and no lines, and so does a file that is empty or
// no text at all.
TextFile ReadTextFile(const QString& path);

// The lines of a text as the text pane holds them: a final line break
// leaves an empty last line, which the pane does not count.
QStringList LinesOfText(QStringView text);

// Windows-1252 bytes to text.
QString FromWindows1252(QByteArrayView bytes);

}  // namespace eph
