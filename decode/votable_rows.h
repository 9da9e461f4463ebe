#pragma once
// The rows of a VOTable's TABLEDATA scanned apart from the XML reader, when
// they are written plainly. Private to the VOTable's reader.

#include <QString>
#include <QStringView>

#include <vector>

namespace eph {

// The rows of a TABLEDATA written plainly, as the service writes them:
// <TR>, <TD>text</TD> or <TD/>, </TR>, blanks between. Anything else
// (an entity, a comment, CDATA, an attribute, a character XML refuses or
// that is not plain) leaves them to the XML reader, which then reads them
// as it always has.
struct ScannedRow {
    int line;         // of its <TR>
    qsizetype first;  // its first cell in `cells`
    qsizetype count;
};
struct ScannedRows {
    std::vector<ScannedRow> rows;
    QStringView text;                // the text scanned
    std::vector<QStringView> cells;  // each TD's text, trimmed, in the text
    qsizetype end = 0;               // where </TABLEDATA> starts
    // The line ends in the rows, and where the last line starts (or from).
    qsizetype lineEnds = 0, lastLine = 0;
};

// Scans the rows from `from`, right after the table's "<TABLEDATA>", up to
// its "</TABLEDATA>"; false, with `out` to be dropped, when they are not
// all written plainly.
bool ScanTableData(const QString& text, qsizetype from, ScannedRows& out);

}  // namespace eph
