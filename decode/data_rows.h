#pragma once
// The row reader: from the first data line after a header to the first line
// that is not a data row.

#include "decode/analyse.h"
#include "decode/analysis_run.h"
#include "decode/service_table.h"
#include "model/acquisition.h"
#include "model/regional_settings.h"

namespace eph {

// A data row is longer than 16 characters and starts with a digit.
bool IsDataRow(QStringView line);

struct RowsRead {
    // More data rows than the table's capacity: those were left unread.
    bool truncated = false;
    // Rows with more or fewer fields than the header's columns, rows after
    // the end of the table.
    QList<AnalysisWarning> warnings;
    // Why the rows cannot be sent although they were read (most of them
    // disagree with the headings: every value would land in the wrong
    // column); empty when they can.
    QString refusal;
    // Where a value that did not convert stopped the reading of a table
    // refused as shifted (its 1-based line and 0-based column), 0 and -1
    // otherwise.
    int stopLine = 0, stopColumn = -1;
    // The rows of such a table, counted though not all read; -1 otherwise.
    int rowsCounted = -1;
};

// Reads the rows from run.CurrentLine on, until the first line that is not
// a data row, converting the columns named t, UTC, λ, β, δ and α; an angle
// converted to degrees gets the unit "°". A conversion or list error leaves
// with the line and the column in its detail.
RowsRead ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs);

// The rows of a service's table, the cells of the columns at `places` in
// each, read as ReadDataRows reads a line's fields.
RowsRead ReadServiceRows(Acquisition& acq, AnalysisRun& run, ServiceTable& table, const std::vector<qsizetype>& places,
                         const RegionalSettings& rs);

}  // namespace eph
