#pragma once
// The analysis of an ephemeris text, from the lines of the text pane to the
// named, typed channels of the acquisition state:
//
//   lines ──► repairs (RepairAccents)
//         ──► the table of forms (decode/forms.cpp), tried in order, each
//             first by a bounded look:
//               the four layouts, by line 0 (tab: names line + units line;
//               ";" or ",": one heading line with "(unit)"; copied IMCCE
//               page; IMCCE text file), and their header readers;
//               the services' files, by their header lines (Miriade's
//               VOTable and text, JPL Horizons), read into cells;
//               the common slips of a copy (blank lines on top, a page
//               copied from "Corps", trailing tabs, dates a spreadsheet
//               rewrote), mended on a copy for the layouts;
//               a web page's source, which is no table
//         ──► vocabulary (IdentifyColumns: names, units, meanings, axes)
//         ──► row reader (ReadDataRows over split lines, ReadServiceRows
//             over a service's cells; RowReader converts dates, times and
//             angles)
//         ──► AcqFaite and the report: counts, messages in order.
//
// A text that one of the four layouts reads never reaches the other forms.
//
// The analysis shows nothing itself: it returns a report, which the window
// renders in its status bar and one message box and the converter writes
// to standard error. The report says whether the table can be sent and,
// when it cannot, why: whatever stopped the reading (a header not found, a
// text that does not convert, an index outside the table, too few rows, a
// service's file refused) ends as one of its messages, with the line where
// it stood.

#include "decode/text_lines.h"
#include "model/acquisition.h"
#include "model/regional_settings.h"

#include <QString>
#include <QStringList>

namespace eph {

// The four layouts of the IMCCE's page and tables, then the files of the
// services read when none of the four reads a text.
enum class Layout {
    None,
    Tab,
    Semicolon,
    Comma,
    ImccePage,
    ImcceText,
    MiriadeVoTable,
    MiriadeText,
    Horizons,
    MiriadeCsv,
};

// A message as the user is told it: the text the program has always shown
// (other programs and the tests rely on it), then one plain line saying
// where and what was expected.
struct AnalysisMessage {
    QString text;
    QString detail;
    // The text, and the detail on a line of its own when there is one.
    QString Full() const;
    bool operator==(const AnalysisMessage&) const = default;
};

// Something the data may have suffered though the table was read: a row
// with more or fewer fields than columns, rows left unread after the end of
// the table, a units line that reads like data. Information (headings the
// vocabulary does not know) does not count as a warning.
struct AnalysisWarning {
    int line = 0;  // 1-based, as an editor shows it; 0 for the whole table
    QString text;
    bool information = false;
    // "ligne 14 : ..." or the text alone.
    QString Text() const;
};

struct AnalysisReport {
    // A table was read and can be sent (the acquisition's AcqFaite);
    // otherwise the messages say why not.
    bool usable = false;
    // The layout chosen from line 0, or the service whose file was read;
    // None when no layout applied.
    Layout layout = Layout::None;
    // The counts are shown only once the rows were read; an analysis that
    // stops earlier leaves the previous counts on display.
    bool countsShown = false;
    qsizetype lineCount = 0;
    int rowCount = 0;
    // More data rows than the table holds: only the first ones were read.
    bool rowsTruncated = false;
    // Where a value that does not convert stopped the reading of the rows:
    // its 1-based line and 0-based column; 0 and -1 otherwise.
    int stopLine = 0;
    int stopColumn = -1;
    // What the user must be told, in order.
    QList<AnalysisMessage> messages;
    QList<AnalysisWarning> warnings;

    // Warnings proper, information left out.
    qsizetype WarningCount() const;

    // "12 lignes", "10 données": the status bar's panels 0 and 1.
    QString LineCountText() const;
    QString RowCountText() const;
};

// Analyses the lines (repaired in place) into the acquisition state.
AnalysisReport AnalyseMemo(TextLines& lines, Acquisition& acq, const RegionalSettings& rs);
AnalysisReport AnalyseMemo(QStringList& lines, Acquisition& acq, const RegionalSettings& rs);

}  // namespace eph
