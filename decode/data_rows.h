#pragma once
// The row reader: from the first data line after a header to the first line
// that is not a data row.

#include "decode/analysis_run.h"
#include "model/acquisition.h"
#include "model/regional_settings.h"

namespace eph {

// A data row is longer than 16 characters and starts with a digit.
bool IsDataRow(QStringView line);

// Reads the rows from run.CurrentLine on, until the first line that is not
// a data row, converting the columns named t, UTC, λ, β, δ and α. Returns
// true when the text held more data rows than the table's capacity: those
// were left unread.
bool ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs);

}  // namespace eph
