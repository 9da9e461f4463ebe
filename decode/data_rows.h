#pragma once

#include "model/acquisition.h"
#include "model/conversions.h"

#include <QStringList>

namespace eph {

// The lines of the text pane being analysed. The count leaves out a last
// line that is empty, as the text control counts its lines; reading past
// the count gives an empty text.
struct PaneLines {
    explicit PaneLines(QStringList& lines);
    QStringList& lines;
    qsizetype count;
    QStringView at(qsizetype i) const { return i >= 0 && i < count ? QStringView(lines[i]) : QStringView(); }
};

// A data row is longer than 16 characters and starts with a digit.
bool IsDataRow(QStringView line);

// Reads the rows from run.CurrentLine on, until the first line that is not
// a data row, converting the columns named t, UTC, λ, β, δ and α. Returns
// true when the text held more data rows than the table's capacity: those
// were left unread.
bool ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs);

}  // namespace eph
