#pragma once
// The analysis of an ephemeris text, from the lines of the text pane to the
// named, typed channels of the acquisition state:
//
//   lines ──► repairs (RepairAccents)
//         ──► layout, from line 0, and its header reader:
//               tab: names line + units line; ";" or ",": one heading line
//               with "(unit)"; copied IMCCE page; IMCCE text file
//         ──► vocabulary (IdentifyColumns: names, units, meanings, axes)
//         ──► row reader (ReadDataRows, cutting each line with the field
//             splitter and converting dates, times and angles)
//         ──► AcqFaite and the report: counts, messages in order.
//
// The analysis shows nothing itself: it returns a report, which the window
// renders in its status bar and message boxes and the converter writes to
// standard error. A conversion or list error leaves AnalyseMemo as
// ConversionError with AcqFaite false; the caller's one catch refreshes what
// it shows (so a half-read table can never be sent) and reports it.

#include "model/acquisition.h"
#include "model/regional_settings.h"

#include <QString>
#include <QStringList>

namespace eph {

enum class Layout { None, Tab, Semicolon, Comma, ImccePage, ImcceText };

struct AnalysisReport {
    // The layout chosen from line 0; None when no layout applied.
    Layout layout = Layout::None;
    // The counts are shown only once the rows were read; an analysis that
    // stops earlier leaves the previous counts on display.
    bool countsShown = false;
    qsizetype lineCount = 0;
    int rowCount = 0;
    // More data rows than the table holds: only the first ones were read.
    bool rowsTruncated = false;
    // What the user must be told, in order.
    QStringList messages;

    // "12 lignes", "10 données": the status bar's panels 0 and 1.
    QString LineCountText() const;
    QString RowCountText() const;
};

// Analyses the lines (repaired in place) into the acquisition state.
AnalysisReport AnalyseMemo(QStringList& lines, Acquisition& acq, const RegionalSettings& rs);

}  // namespace eph
