#pragma once
// A table once its form is known, private to the analysis: its header and
// rows read into the acquisition, and the report that says whether it can
// be sent and, when not, why. Every way a reading fails ends here as a
// report: a header not found, rows that disagree with the headings, a
// service's file refused, a text that does not convert.

#include "decode/analyse.h"
#include "decode/header_readers.h"
#include "decode/service_table.h"
#include "model/conversion_error.h"

namespace eph {

// A layout's header read by `header` from line 0, then its rows.
AnalysisReport ReadLayoutTable(Layout layout, HeaderReader header, const PaneLines& pane, Acquisition& acq,
                               const RegionalSettings& rs);
// No layout reads line 0: why it is no table's header.
AnalysisReport NoLayoutReport(const PaneLines& pane, Acquisition& acq);
// A service's table: its columns as a header, then its rows' cells; the
// messages point into `source`, the user's text.
AnalysisReport ReadServiceTable(ServiceTable& table, const PaneLines& source, Acquisition& acq,
                                const RegionalSettings& rs);
// The table cannot be read, and why ("Impossible de récupérer les
// données", then `why`).
AnalysisReport Refused(Layout layout, const QString& why);
// A text that does not convert, or an index outside the table, stops the
// reading where it stands: the user is told that error alone, without the
// counts and warnings of a table read halfway, and the table is not sent.
AnalysisReport Stopped(Layout layout, const ConversionError& e, Acquisition& acq);

}  // namespace eph
